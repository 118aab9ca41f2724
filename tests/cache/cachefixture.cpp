/*
 * Builds a demo archive in a temporary folder and creates the program's data objects over it for
 * tests, along with free helpers that log on, walk folders and find cached records. DemoSession's
 * constructor writes the archive, hooks the shared message box and calls Reopen. Reopen creates
 * the objects in a fixed order because each later one is built on references to earlier ones, and
 * Close destroys them in the reverse order. Tests call LogOn before any folder or document lookup.
 * The lookups either scan the session cache or query the archive directly.
 */
#include "cachefixture.h"

#include "platform/core/messageseam.h"
#include "platform/core/writerefusal.h"
#include "tools/mkarchive/mkarchive.h"

#include <QByteArray>

using vardomel::MessageBoxSeam::Install;

DemoSession::DemoSession(qint64 journalFromBytes) : journalFromBytes_(journalFromBytes)
{
    vardomel::WriteRefusal::ResetForTests(); // each test is a program of its own
    // If the temporary folder is missing or the archive write fails, the constructor returns early
    // and valid_ stays false, so tests check IsValid before anything else.
    if (!dir_.isValid())
        return;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(dir_.path(), options, &error))
        return;
    // Every message is recorded in Messages and answered with Abort, so nothing waits for a user;
    // the hook captures this, which is why the destructor removes it.
    Install([this](const QString& text, int type, int buttons) {
        Messages.push_back({text, type, buttons});
        return int(vardomel::MessageBoxSeam::AnswerAbort);
    });
    // valid_ becomes true only when Reopen got the archive's tables created.
    valid_ = Reopen();
}

// Resets in the reverse of Reopen's creation order: the package holds the cache and the archive
// operations, the cache holds the operations, and the operations hold the tables and local data,
// so no object is left referring to a destroyed one.
void DemoSession::Close()
{
    Package.reset();
    Cache.reset();
    Dbpack.reset();
    LocData.reset();
    Files.reset();
}

bool DemoSession::Reopen()
{
    Close();
    Files = std::make_unique<TdmFiles>(dir_.path());
    Files->SetJournalFromBytes(journalFromBytes_);
    QString error;
    // When the tables fail to load, the later objects stay unset and Reopen returns false.
    if (!Files->DataModuleCreate(&error))
        return false;
    LocData = std::make_unique<TfrmLocData>(dir_.path());
    LocData->FormCreate();
    // About is a plain member that is not rebuilt, so each Reopen calls FormCreate again on the
    // same object.
    About.FormCreate(dir_.path(), ProductIdentity::Client());
    Dbpack = std::make_unique<TDbpack>(*Files, *LocData, About);
    Cache = std::make_unique<TfrmArchParameters>(*Dbpack);
    Package = std::make_unique<TlpkgArch>(*Cache, *Dbpack, About);
    return true;
}

DemoSession::~DemoSession()
{
    // Removes the recording hook first; the owned objects then go in reverse declaration order,
    // Package first and Files last, the same order Close uses.
    Install({});
}

bool DemoSession::LogOn(const QString& login, const QString& password)
{
    return LogOnLikeTheDialog(*Dbpack, *Cache, *Package, login, password);
}

TFOLDER* DemoSession::CachedFolder(const QString& code, int parentId) const
{
    // Scans only what the cache already holds; the first folder matching both parent and code
    // wins.
    for (const auto& folder : Cache->FolderCache) {
        if (folder->FOLDMASTERID == parentId && folder->FOLDCODE.str() == code)
            return folder.get();
    }
    return nullptr;
}

int DemoSession::FolderId(const QString& code, int parentId)
{
    TFolderList all;
    // RightsSkipped is kept alive across the query so the select reads the folders below the
    // parent without the rights check.
    TDbpack::RightsSkipped noRights(*Dbpack);
    Dbpack->SelectByFilter(TDbpack::FOLDERS_CODE, QStringLiteral("FOLDMASTERID = %1").arg(parentId),
                           all);
    for (const auto& folder : all) {
        if (folder->FOLDCODE.str() == code)
            return folder->FOLDID;
    }
    // Returns -1 when no folder read below that parent has the code, including when nothing was
    // read.
    return -1;
}

bool LogOnLikeTheDialog(TDbpack& dbpack, TfrmArchParameters& cache, TlpkgArch& package,
                        const QString& login, const QString& password)
{
    // Session caches are emptied first, so nothing cached by an earlier logon survives into this
    // one.
    cache.ClearSessionCaches();
    dbpack.LogOn(login, password, TDbpack::kDatabaseName);
    int first = 0;
    int second = 0;
    QString releaseTag;
    // A negative id means the logon failed; the other values ClientLogin fills are not used here.
    const int employeeId = dbpack.ClientLogin({}, 0, first, second, releaseTag);
    if (employeeId < 0)
        return false;
    package.GetEmployees(&cache.EmployeeCache);
    // The employee list is reloaded and the id must be found in it; a logon whose employee is
    // absent from the list counts as failed.
    const TEMPLOYEE* employee = cache.EmployeeCache.FindById(employeeId);
    if (!employee)
        return false;
    cache.CurrentEmployee.CopyEmployee(*employee);
    return true;
}

TFOLDER* OpenFolderPath(TfrmArchParameters& cache, const QStringList& codes)
{
    // parentId -1 lets the first code match anywhere in the cache, and each later code must be a
    // child of the previous match. For {"NORDA", "Contracts", "2024"}, NORDA is taken wherever it
    // is and its children are loaded; Contracts must then have NORDA's id as parent, and so on. An
    // empty list returns null.
    int parentId = -1;
    TFOLDER* found = nullptr;
    for (const QString& code : codes) {
        found = nullptr;
        for (const auto& folder : cache.FolderCache) {
            if (folder->FOLDCODE.str() == code &&
                (parentId < 0 || folder->FOLDMASTERID == parentId)) {
                found = folder.get();
                break;
            }
        }
        if (!found)
            return nullptr;
        parentId = found->FOLDID;
        // Loading the children adds the next level, which the following code's scan needs; found
        // is then looked up again by id so the returned pointer is the cache's entry after the
        // load.
        cache.LoadFolderChildren(parentId);
        found = cache.FolderCache.FindById(parentId);
    }
    return found;
}

const TDOCUMENT* CachedDocument(const TfrmArchParameters& cache, const QString& code, int folderId)
{
    for (const auto& document : cache.DocumentCache) {
        // Entries with life status 1546 are passed over; the first other match on folder and code
        // is returned.
        if (document->DOCFOLDID == folderId && document->DOCCODELOCAL.str() == code &&
            document->DOCLIFESTUS != 1546)
            return document.get();
    }
    return nullptr;
}

void DemoFoldersTest::SetUp()
{
    ASSERT_TRUE(session.IsValid());
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    // Each id is looked up below the one before; only the deepest id is asserted.
    domain = session.FolderId("NORDA", vardomel::mkarchive::kMainLibraryId);
    contracts = session.FolderId("Contracts", domain);
    contracts2024 = session.FolderId("2024", contracts);
    ASSERT_GT(contracts2024, 0);
}

void LoadNeighbourhoodsBelow(TfrmArchParameters& cache, int folderId)
{
    // Child ids are collected first and loaded afterwards, because LoadFolderChildren adds entries
    // to FolderCache and the loop must not walk the cache while it grows. The FOLDID check keeps a
    // folder listed as its own parent from recursing forever.
    std::vector<int> children;
    for (const auto& folder : cache.FolderCache) {
        if (folder->FOLDMASTERID == folderId && folder->FOLDID != folderId)
            children.push_back(folder->FOLDID);
    }
    for (int child : children) {
        cache.LoadFolderChildren(child);
        LoadNeighbourhoodsBelow(cache, child);
    }
}
