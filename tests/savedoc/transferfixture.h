#pragma once

#include "../cache/cachefixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

class QDialog;

QByteArray Pattern(int size, int seed = 1);
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path); // "<missing>" when it cannot be read
// The names in a folder, hidden ones included.
QStringList FolderEntries(const QString& folder);

// What a modally run window looked like when it was shown.
struct ShownWindow
{
    QString ObjectName;
    QString Title;
    QString Info; // lbInfo of the progress dialog
    QString Name; // lblName of the progress dialog
    int Result = 0;
};

struct ShownMessage
{
    QString Text;
    int Type = 0;
    int Buttons = 0;
};

// The demo archive with the real transfer dialogs installed behind the facade. Windows run
// modally are recorded and then really run (offscreen); message boxes are recorded and
// answered with Answer.
class TransferFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TlpkgArch& package() { return *session.Package; }
    TfrmArchParameters& cache() { return *session.Cache; }
    TDbpack& pack() { return *session.Dbpack; }

    // A copy of a document of the archive whose body exists.
    TDOCUMENT DocumentWithBody();
    // The document as the archive has it now.
    TDOCUMENT ReadDocument(int id);
    QString BodyFileOf(int documentId) const;

    DemoSession session;
    QTemporaryDir disk;
    std::vector<ShownWindow> Windows;
    std::vector<ShownMessage> Messages;
    int Answer = 7; // No
    // Runs inside the modal run, after the window was recorded and before its event loop.
    std::function<void(QDialog&)> WhileShown;
};
