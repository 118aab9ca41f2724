#pragma once

#include "tests/data/archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Counts the writes of each table file in a folder: every save renames a finished temporary
// file over the table file, which the kernel reports once per save.
class FileWriteCounter
{
public:
    explicit FileWriteCounter(const QString& folder);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    // Writes per table name ("DOCUMENTS") since the counter was made.
    std::map<QString, int> Counts();

private:
    int fd_ = -1;
    std::map<QString, int> counts_;
};

// A temporary archive that a test fills row by row, then loads and deletes from through
// TDbpack; what a delete left behind is read back from the files on disk.
class DeletingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(archive.IsValid()); }

    // Loads the archive as it stands on disk into a fresh data module and TDbpack, and starts
    // counting table writes from here.
    void Load();

    // The values of one column over the rows of a table file on disk, in file order.
    std::vector<int> DiskColumn(const QString& table, const QString& column) const;
    // The table's rows on disk as (id column, second column) pairs.
    std::vector<std::pair<int, int>> DiskPairs(const QString& table, const QString& idColumn,
                                               const QString& secondColumn) const;

    bool BlobExists(const QString& fileName) const;
    // Writes per table file since Load(); tables not written are absent.
    std::map<QString, int> Writes() { return writes->Counts(); }

    // ---- rows ----
    void AddDocument(int id, int folder, int lifeState = 1503, int successor = -1);
    // A document's body and thumbnail rows and files.
    void AddDocumentBodies(int id);
    void AddTemplateDocument(int id, int folder, int lifeState, int successor = -1, int kind = -1);
    void AddFolder(int id, int parent, int lifeState = 1503);
    void AddTemplate(int id, int parent, int lifeState, int successor = -1, int category = -1);
    void AddAttribute(int id, int master, int ownerKind);
    void AddStamp(int id, int master, int ownerKind);
    void AddTeam(int id, int master, int ownerKind, int employee = 101);
    void AddOwner(int id, int folder, int manager = 11);
    void AddMembership(int id, int member, int group);
    void AddEmployee(int id, int category = 1302, int department = 150);

    TestArchive archive;
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TDbpack> pack;
    std::unique_ptr<FileWriteCounter> writes;
};

using WriteCounts = std::map<QString, int>;
