#pragma once

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Logs on through the archive operations as the logon dialog does: clears the session,
// checks login and password, loads the employees and makes the logged-on one current. True
// when the logon succeeded.
bool LogOnLikeTheDialog(TDbpack& dbpack, TfrmArchParameters& cache, TlpkgArch& package,
                        const QString& login, const QString& password);

// Walks down the cached tree by folder codes (the first code matched anywhere), reading each
// folder's children on the way; the last folder, or null.
TFOLDER* OpenFolderPath(TfrmArchParameters& cache, const QStringList& codes);

// The cached current document (not an old version) with that code in that folder, or null.
const TDOCUMENT* CachedDocument(const TfrmArchParameters& cache, const QString& code, int folderId);

// A demo archive in a temporary folder with the program's objects over it in start-up
// order: tables, archive operations, session holder, session cache and package facade.
// Nobody is logged on at first. Messages shown through the shared box are recorded.
class DemoSession
{
public:
    // journalFromBytes: the table size from which the archive is journaled (0: always).
    explicit DemoSession(qint64 journalFromBytes = TdmFiles::kJournalFromBytes);
    ~DemoSession();

    // Closes the archive as the program does at its end.
    void Close();
    // Closes the archive and starts on it again as the program does, nobody logged on; true
    // when the archive loaded.
    bool Reopen();

    bool IsValid() const { return valid_; }
    QString Home() const { return dir_.path(); }

    // Logs on through the archive operations like the logon dialog does, then sets the
    // cache's employee; true when the logon succeeded.
    bool LogOn(const QString& login, const QString& password);

    // The cached folder with that code below that parent; null when none.
    TFOLDER* CachedFolder(const QString& code, int parentId) const;
    // The archive's folder id with that code below that parent (read without rights); -1.
    int FolderId(const QString& code, int parentId);

    struct Shown
    {
        QString Text;
        int Type;
        int Buttons;
    };
    std::vector<Shown> Messages;

    QTemporaryDir dir_;
    bool valid_ = false;
    qint64 journalFromBytes_;
    std::unique_ptr<TdmFiles> Files;
    std::unique_ptr<TfrmLocData> LocData;
    TAboutBox About;
    std::unique_ptr<TDbpack> Dbpack;
    std::unique_ptr<TfrmArchParameters> Cache;
    std::unique_ptr<TlpkgArch> Package;
};

// The demo archive with the manager logged on and the ids of the drawers the tests walk.
class DemoFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override;

    TfrmArchParameters& cache() { return *session.Cache; }

    DemoSession session;
    int domain = -1;
    int contracts = -1;
    int contracts2024 = -1;
};

// Loads each cached child's neighbourhood and then its subtree, depth first, as browsing the
// tree folder by folder does.
void LoadNeighbourhoodsBelow(TfrmArchParameters& cache, int folderId);
