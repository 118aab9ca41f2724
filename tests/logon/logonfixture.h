#pragma once

#include "tests/data/archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <vector>

// One box shown through the shared message box.
struct ShownBox
{
    QString text;
    int dialogType;
    int buttons;
};

// An archive whose EMPLOYEES hold the users below, loaded into a data module and TDbpack,
// with the message box answered and recorded.
class LogonTest : public ::testing::Test
{
protected:
    static constexpr int kAdminId = 11;
    static constexpr int kWithoutLoginId = 101;
    static constexpr int kPendingLoginId = 102;
    static constexpr int kCyrillicId = 105;
    static constexpr int kTrailingBlanksId = 106;
    static constexpr int kFullWidthLoginId = 107;
    static constexpr int kManagerId = 120;
    static constexpr int kClerkId = 130;
    // Employees 200 + k have login "CAT" + category and password "pw", category 1300 + k.
    static constexpr int kCategoryRowBase = 200;

    void SetUp() override;
    void TearDown() override;

    void AddEmployee(int id, const QString& login, const QString& password,
                     const QVariant& category);
    void Load();

    // The EMPLOYEES row of an id as it stands on disk; empty when there is none.
    QVariantMap DiskEmployee(int employeeId) const;
    QByteArray EmployeesFile() const;

    TestArchive archive;
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TDbpack> pack;
    std::vector<ShownBox> shown;
};

// Keeps every file write of this process below a size while it lives, with the signal that
// a longer write raises ignored, so the write fails with an error instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};
