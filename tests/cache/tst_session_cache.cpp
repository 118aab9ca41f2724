// The session cache: loaders on the demo archive, the busy flag, clearing, folder paths, the
// clipboard answers and moving the current object.

#include "cachefixture.h"

#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using namespace vardomel::mkarchive;

// The result codes the tests expect from the loaders. kMissingRecord comes back when a record
// isn't in the archive or when a folder on its chain isn't visible to the user. kBusy comes back
// when a load is refused because Busy is already set.
constexpr int kMissingRecord = -27004;
constexpr int kBusy = -27101;

// How many records of the folder cache carry that id (a merge must never duplicate one).
int FoldersWithId(const TFolderList& folders, int id)
{
    // count_if walks the owning pointers and compares each FOLDID. The int cast lets the result
    // compare with the literal 1, so a reload that appends instead of updating shows up as 2.
    return int(std::count_if(folders.begin(), folders.end(),
                             [id](const auto& folder) { return folder->FOLDID == id; }));
}

using SessionCache = DemoFoldersTest;

TEST_F(SessionCache, LoadRootFoldersCachesTheDatabankTheLibraryAndTheirChildren)
{
    // A current folder is set before the load so the check further down can show that
    // LoadRootFolders resets FOLDID to -1.
    cache().CurrentFolder.FOLDID = 7;
    cache().LoadRootFolders();
    // The loop covers the databank, its two children, the main library and the domain folder; the
    // id is streamed so a failure names the missing folder.
    for (int id : {kRootFolderId, kSharedFolderId, kPersonalFolderId, kMainLibraryId, domain})
        EXPECT_TRUE(cache().FolderCache.ContainsId(id)) << id;
    // The children of the databank's children are loaded too: the domain folders below
    // "Shared" and "Personal".
    EXPECT_NE(session.CachedFolder("NORDA", kSharedFolderId), nullptr);
    EXPECT_NE(session.CachedFolder("NORDA", kPersonalFolderId), nullptr);
    EXPECT_EQ(cache().CurrentFolder.FOLDID, -1);
    EXPECT_FALSE(cache().Busy);
}

// Both loads are run once, raw pointers are taken into the cache's records, in-memory values are
// changed, and the same loads are run again. The pointers, sizes and values checked afterwards
// show that a reload writes into the existing objects and adds no rows.
TEST_F(SessionCache, ReloadingUpdatesInPlaceSoReferencesStayValid)
{
    cache().LoadRootFolders();
    cache().LoadFolderChildren(contracts2024);
    TFOLDER* library = cache().FolderCache.FindById(kMainLibraryId);
    TFOLDER* folder2024 = cache().FolderCache.FindById(contracts2024);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(folder2024, nullptr);
    ASSERT_FALSE(cache().DocumentCache.empty());
    TDOCUMENT* document = cache().DocumentCache.front().get();
    const int documentId = document->DOCID;
    // Counts taken before the second round; equal counts afterwards show that the merge matched
    // every reloaded row to an existing one.
    const std::size_t folders = cache().FolderCache.size();
    const std::size_t documents = cache().DocumentCache.size();
    const std::size_t attributes = cache().AttributeCache.size();

    // These changes exist only in memory, so seeing the archive's values again proves the reload
    // overwrote the same objects rather than skipping them.
    library->FOLDNAME = "changed in the cache only";
    document->DOCCODELOCAL = "changed";
    cache().LoadRootFolders();
    cache().LoadFolderChildren(contracts2024);

    EXPECT_EQ(cache().FolderCache.FindById(kMainLibraryId), library);
    EXPECT_EQ(cache().FolderCache.FindById(contracts2024), folder2024);
    EXPECT_EQ(cache().DocumentCache.FindById(documentId), document);
    EXPECT_EQ(library->FOLDNAME.str(), "Main library"); // overwritten from the archive
    EXPECT_NE(document->DOCCODELOCAL.str(), "changed");
    EXPECT_EQ(cache().FolderCache.size(), folders);
    EXPECT_EQ(cache().DocumentCache.size(), documents);
    EXPECT_EQ(cache().AttributeCache.size(), attributes);
    EXPECT_EQ(FoldersWithId(cache().FolderCache, kMainLibraryId), 1);
}

TEST_F(SessionCache, LoadSubtreeLoadsEveryDescendantWithItsDocuments)
{
    cache().LoadRootFolders();
    // The root load alone doesn't reach contracts2024, so its presence afterwards must come from
    // LoadSubtree.
    ASSERT_FALSE(cache().FolderCache.ContainsId(contracts2024));
    cache().LoadSubtree(domain);
    EXPECT_TRUE(cache().FolderCache.ContainsId(contracts));
    EXPECT_TRUE(cache().FolderCache.ContainsId(contracts2024));
    // At least one document of the deepest folder must be cached, so documents are read at every
    // level and not only at the first.
    const bool has2024Document =
        std::any_of(cache().DocumentCache.begin(), cache().DocumentCache.end(),
                    [&](const auto& document) { return document->DOCFOLDID == contracts2024; });
    EXPECT_TRUE(has2024Document);
    EXPECT_EQ(FoldersWithId(cache().FolderCache, contracts2024), 1);
    EXPECT_FALSE(cache().Busy);
}

// The ids of every cache a folder read fills, to compare two ways of loading.
struct CachedIds
{
    std::set<int> Folders, Documents, Stamps, Attributes, Owners, Teams, Memberships;
    // The defaulted comparison checks all seven sets, so one extra or missing id in any cache
    // fails the match.
    friend bool operator==(const CachedIds&, const CachedIds&) = default;
};

// Only ids are collected, so the comparison tells which records each way of loading cached, not
// whether their values agree.
CachedIds IdsOf(const TfrmArchParameters& cache)
{
    CachedIds ids;
    for (const auto& r : cache.FolderCache)
        ids.Folders.insert(r->FOLDID);
    for (const auto& r : cache.DocumentCache)
        ids.Documents.insert(r->DOCID);
    for (const auto& r : cache.StampCache)
        ids.Stamps.insert(r->STATTRID);
    for (const auto& r : cache.AttributeCache)
        ids.Attributes.insert(r->ATRID);
    for (const auto& r : cache.OwnerCache)
        ids.Owners.insert(r->WRID);
    for (const auto& r : cache.TeamCache)
        ids.Teams.insert(r->TMID);
    // Ownership rows have no single id, so master and member are folded into one key; master 12
    // with member 201 gives 12201.
    for (const auto& r : cache.OwnershipCache)
        ids.Memberships.insert(r->WSMASTERID * 1000 + r->WSWRID);
    return ids;
}

TEST_F(SessionCache, LoadSubtreeLoadsWhatTheNeighbourhoodReadsLoad)
{
    // Each user runs the same root and domain loads twice, first followed by LoadSubtree and then
    // by LoadNeighbourhoodsBelow, and the cached ids of both runs must match.
    for (const auto& [login, password] : {std::pair{"MANAGER", "keller1"}, {"ANNA", "berg2"}}) {
        ASSERT_TRUE(session.LogOn(login, password));
        cache().LoadRootFolders();
        cache().LoadFolderChildren(domain);
        cache().LoadSubtree(kMainLibraryId);
        const CachedIds bySubtree = IdsOf(cache());

        ASSERT_TRUE(session.LogOn(login, password));
        cache().LoadRootFolders();
        cache().LoadFolderChildren(domain);
        LoadNeighbourhoodsBelow(cache(), kMainLibraryId);
        EXPECT_TRUE(IdsOf(cache()) == bySubtree) << login;
        // Both ways could agree by loading too little, so the deep folder must be among what they
        // loaded.
        EXPECT_TRUE(bySubtree.Folders.contains(contracts2024)) << login;
    }
}

TEST_F(SessionCache, LoadFolderIfMissingStopsAtAFolderTheUserMayNotSee)
{
    TDbpack& pack = *session.Dbpack;
    // The administrator adds Secret below contracts2024 with its own owner row, and then Below
    // under Secret. The test expects ANNA not to see Secret.
    const int secret = pack.NewFolder(kAdministratorId, contracts2024, -1, 1503, "Secret",
                                      "Not for everyone", "", "", 9, 0);
    ASSERT_GT(secret, 0);
    ASSERT_GT(pack.NewOwner(kAdministratorId, secret, 301, "Secret", 200, 200, 200, 200), 0);
    const int below =
        pack.NewFolder(kAdministratorId, secret, -1, 1503, "Below", "Below", "", "", 1, 0);
    ASSERT_TRUE(session.LogOn("ANNA", "berg2"));
    cache().LoadRootFolders();

    // Asking for Below walks up its chain and stops at Secret with kMissingRecord. The visible
    // part above, contracts2024, stays cached, Secret is never added, and Busy is cleared on this
    // failing path.
    EXPECT_EQ(cache().LoadFolderIfMissing(below), kMissingRecord);
    EXPECT_TRUE(cache().FolderCache.ContainsId(contracts2024));
    EXPECT_FALSE(cache().FolderCache.ContainsId(secret));
    EXPECT_FALSE(cache().Busy);
}

TEST_F(SessionCache, LoadSubtreeOfAnUncachedFolderDoesNothing)
{
    // Without LoadRootFolders, domain isn't cached, so LoadSubtree has no starting folder and the
    // folder cache stays empty.
    cache().LoadSubtree(domain);
    EXPECT_TRUE(cache().FolderCache.empty());
}

TEST_F(SessionCache, WhileBusyLoadersLeaveTheCachesAndAnswerBusy)
{
    cache().LoadRootFolders();
    cache().LoadFolderChildren(contracts2024);
    // The document is known to be cached, so its kBusy answer shows the flag is checked before the
    // cache is looked at.
    const int cachedDocument = cache().DocumentCache.front()->DOCID;
    const std::size_t folders = cache().FolderCache.size();
    const std::size_t attributes = cache().AttributeCache.size();

    // Busy is set by hand, the way another running load would leave it. The void loaders must then
    // leave the sizes untouched, the lookups must answer kBusy, and ReloadAttributeTemplates must
    // answer 0.
    cache().Busy = true;
    cache().LoadFolderChildren(kRootFolderId);
    cache().LoadSubtree(domain);
    cache().LoadRootFolders();
    EXPECT_EQ(cache().LoadFolderIfMissing(contracts2024), kBusy);
    EXPECT_EQ(cache().LoadDocumentIfMissing(cachedDocument), kBusy);
    EXPECT_EQ(cache().ReloadAttributeTemplates(), 0);
    EXPECT_EQ(cache().FolderCache.size(), folders);
    EXPECT_EQ(cache().AttributeCache.size(), attributes);
    EXPECT_TRUE(cache().Busy); // a refused call never clears someone else's flag
}

TEST_F(SessionCache, LoadFolderIfMissingLoadsTheChainAboveADeepFolder)
{
    cache().LoadRootFolders();
    ASSERT_FALSE(cache().FolderCache.ContainsId(contracts));
    // Only the root folders are cached, so this call must load contracts2024 and its parent
    // contracts, whose own master is the cached domain folder.
    EXPECT_EQ(cache().LoadFolderIfMissing(contracts2024), 0);
    ASSERT_TRUE(cache().FolderCache.ContainsId(contracts2024));
    EXPECT_EQ(cache().FolderCache.FindById(contracts2024)->FOLDMASTERID, contracts);
    EXPECT_EQ(cache().FolderCache.FindById(contracts)->FOLDMASTERID, domain);
    EXPECT_EQ(cache().LoadFolderIfMissing(contracts2024), 0); // already cached
    // An id absent from the archive answers kMissingRecord, and Busy must still be cleared
    // afterwards.
    EXPECT_EQ(cache().LoadFolderIfMissing(987654), kMissingRecord);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(SessionCache, LoadDocumentIfMissingLoadsItsFolder)
{
    TDocumentList inFolder;
    // The document is read straight from the archive by its folder, so the cache has never seen it
    // before LoadDocumentIfMissing brings in both the document and its folder.
    session.Dbpack->SelectByFilter(TDbpack::DOCUMENTS_CODE,
                                   QStringLiteral("DOCFOLDID = %1").arg(contracts2024), inFolder);
    ASSERT_FALSE(inFolder.empty());
    const int documentId = inFolder.front()->DOCID;

    cache().LoadRootFolders();
    EXPECT_EQ(cache().LoadDocumentIfMissing(documentId), 0);
    EXPECT_TRUE(cache().DocumentCache.ContainsId(documentId));
    EXPECT_TRUE(cache().FolderCache.ContainsId(contracts2024));
    EXPECT_EQ(cache().LoadDocumentIfMissing(987654), kMissingRecord);
}

TEST_F(SessionCache, LoadSessionDataFillsTheSessionLists)
{
    cache().LoadSessionData();
    EXPECT_FALSE(cache().ParameterCache.empty());
    EXPECT_FALSE(cache().DepartmentCache.empty());
    ASSERT_FALSE(cache().SystemDocumentCache.empty());
    // Every system document must sit in a folder whose id lies from 100 to 199 inclusive.
    for (const auto& document : cache().SystemDocumentCache) {
        EXPECT_GE(document->DOCFOLDID, 100);
        EXPECT_LE(document->DOCFOLDID, 199);
    }
    // An empty Messages list means the load raised no message box.
    EXPECT_TRUE(session.Messages.empty());
    EXPECT_FALSE(cache().Busy);
}

// The whole road of a session: a demo user on, the top of the tree cached with the rights
// that user has there, and off again.
TEST(SessionRoad, ADemoUserLogsOnLoadsTheRootFoldersWithRightsAndLogsOff)
{
    // The test builds its own DemoSession rather than using the fixture, so it runs the whole path
    // from construction through logon, loading and disconnect.
    DemoSession session;
    ASSERT_TRUE(session.IsValid());
    ASSERT_TRUE(session.LogOn("ANNA", "berg2"));
    ASSERT_FALSE(session.Dbpack->Disconnected);
    TfrmArchParameters& cache = *session.Cache;

    cache.LoadSessionData();
    cache.LoadRootFolders();

    ASSERT_TRUE(cache.FolderCache.ContainsId(kRootFolderId));
    ASSERT_TRUE(cache.FolderCache.ContainsId(kMainLibraryId));
    // Every folder cached for ANNA must carry a rights code from 200 to 231 inclusive; the folder
    // id is streamed to name a failing one.
    for (const auto& folder : cache.FolderCache) {
        EXPECT_GE(folder->RightsCode, 200) << folder->FOLDID;
        EXPECT_LE(folder->RightsCode, 231) << folder->FOLDID;
    }
    // ANNA is a member of the databank's owner group: the groups are found and give her
    // more than the bare code 200 there.
    const TFOLDER* root = cache.FolderCache.FindById(kRootFolderId);
    EXPECT_GT(root->OwnerHere, 0);
    EXPECT_GT(root->RightsCode, 200);

    // The disconnect is made through Package, and the check after it shows Dbpack sees the same
    // state.
    session.Package->Disconnect();
    EXPECT_TRUE(session.Dbpack->Disconnected);
    EXPECT_TRUE(session.Messages.empty());
}

TEST_F(SessionCache, ReloadsEmptyTheirListEvenWhenLoggedOff)
{
    cache().LoadSessionData();
    ASSERT_FALSE(cache().ParameterCache.empty());
    // After the session lists are full, the user is logged off. Each reload must still empty its
    // list rather than leave the old rows, and ReloadTemplateFolders answers 0.
    session.Dbpack->LogOff();
    cache().ReloadParameters();
    cache().ReloadShowTypes();
    EXPECT_EQ(cache().ReloadTemplateFolders(), 0);
    EXPECT_TRUE(cache().ParameterCache.empty());
    EXPECT_TRUE(cache().TemplateFolderCache.empty());
}

TEST_F(SessionCache, ClearSessionCachesEmptiesEverythingButTheLanguages)
{
    cache().LoadSessionData();
    cache().LoadRootFolders();
    // Every list is filled and every selection field is set away from -1, so the checks after the
    // clear prove the clear and not the starting state.
    cache().Bookmarks.push_back({"Main library", {RecordKind::Folder, kMainLibraryId}});
    cache().ClipboardList.push_back({RecordKind::Folder, kMainLibraryId});
    cache().OpenedDocuments.push_back({"/tmp/x.rtf", {RecordKind::Document, 1}});
    cache().CurrentFolder.FOLDID = kMainLibraryId;
    cache().CurrentDocument.DOCID = 5;
    cache().FocusContext = 5;
    cache().ActivePane = 2;
    // LanguageList is counted first, and ClearSessionCaches must leave it at that size.
    const std::size_t languages = cache().LanguageList.size();
    ASSERT_GT(languages, 0u);

    cache().ClearSessionCaches();

    EXPECT_TRUE(cache().FolderCache.empty());
    EXPECT_TRUE(cache().DocumentCache.empty());
    EXPECT_TRUE(cache().ParameterCache.empty());
    EXPECT_TRUE(cache().SystemDocumentCache.empty());
    EXPECT_TRUE(cache().EmployeeCache.empty());
    EXPECT_TRUE(cache().Bookmarks.empty());
    EXPECT_TRUE(cache().ClipboardList.empty());
    EXPECT_TRUE(cache().OpenedDocuments.empty());
    EXPECT_EQ(cache().FocusContext, -1);
    EXPECT_EQ(cache().ActivePane, -1);
    EXPECT_EQ(cache().CurrentFolder.FOLDID, -1);
    EXPECT_EQ(cache().CurrentDocument.DOCID, -1);
    EXPECT_EQ(cache().CurrentEmployee.EMPID, -1);
    EXPECT_EQ(cache().LanguageList.size(), languages);
}

TEST_F(SessionCache, CreationSharesTheCachesWithTheArchiveOperations)
{
    // The archive operations hold pointers to the cache's own lists and to its current employee,
    // so both sides work on the same objects; the test compares addresses.
    EXPECT_EQ(session.Dbpack->OwnerCache, &cache().OwnerCache);
    EXPECT_EQ(session.Dbpack->TeamCache, &cache().TeamCache);
    EXPECT_EQ(session.Dbpack->ShowTypeCache, &cache().ShowTypeCache);
    EXPECT_EQ(session.Dbpack->SessionEmployee, &cache().CurrentEmployee);
    // The call goes through the box DemoSession installs, which records the message; the recorded
    // entry must carry the button value 17 unchanged.
    EXPECT_EQ(cache().msgWarning("Continue?", 0, 17), 3); // the installed box answers Abort
    ASSERT_EQ(session.Messages.size(), 1u);
    EXPECT_EQ(session.Messages.front().Buttons, 17);
}

// ---- the current object moved one place ----

TEST_F(SessionCache, MoveSelectedReturnsAtOnceWithoutAnObjectOrContext)
{
    cache().LoadRootFolders();
    const std::size_t folders = cache().FolderCache.size();
    struct Case
    {
        int focus;
        int folderId;
        bool busy;
    };
    // Each case lacks something MoveSelected needs: focus 6 or 0, no current folder, or Busy
    // already set. Each call must leave Busy as it found it, raise no message and load no folders.
    for (const Case& c : {Case{6, kSharedFolderId, false}, Case{4, -1, false},
                          Case{4, kSharedFolderId, true}, Case{0, kSharedFolderId, false}}) {
        cache().FocusContext = c.focus;
        cache().CurrentFolder.FOLDID = c.folderId;
        cache().Busy = c.busy;
        cache().MoveSelected(-1);
        EXPECT_EQ(cache().Busy, c.busy);
    }
    EXPECT_TRUE(session.Messages.empty());
    EXPECT_EQ(cache().FolderCache.size(), folders);
}

// True when Pack has a MoveFolder member callable with three arguments made from 0; the
// requires-expression is only checked at compile time and never runs the call.
template <typename Pack> constexpr bool kCanMove = requires(Pack& pack)
{
    pack.MoveFolder(0, 0, 0);
};

TEST_F(SessionCache, MovingTheFirstFolderUpOrTheLastDownChangesNothing)
{
    cache().LoadRootFolders();
    cache().LoadFolderChildren(contracts);
    // orderOf looks the folder up in the cache on each call, so it sees the values a move reloads.
    auto orderOf = [&](int id) { return cache().FolderCache.FindById(id)->FOLDLOCORDER; };
    const int first = contracts; // order 1 below the domain
    const int last = session.FolderId("Projects", domain);
    const int firstOrder = orderOf(first);
    const int lastOrder = orderOf(last);
    // Focus 4 makes MoveSelected act on CurrentFolder.
    cache().FocusContext = 4;
    // CopyFolder copies the cached record into CurrentFolder, which MoveSelected then works from.
    cache().CurrentFolder.CopyFolder(*cache().FolderCache.FindById(first));
    cache().MoveSelected(-1);
    cache().CurrentFolder.CopyFolder(*cache().FolderCache.FindById(last));
    cache().MoveSelected(+1);
    EXPECT_EQ(orderOf(first), firstOrder);
    EXPECT_EQ(orderOf(last), lastOrder);
    EXPECT_TRUE(session.Messages.empty());
    EXPECT_EQ(cache().CurrentFolder.FOLDID, last);

    // After the refused moves the current folder is still the last one. Moving it up must lower
    // its cached order and update the copy in CurrentFolder to match.
    cache().MoveSelected(-1); // the last moves one place up
    EXPECT_LT(orderOf(last), lastOrder);
    EXPECT_EQ(cache().CurrentFolder.FOLDLOCORDER, orderOf(last));
}

TEST_F(SessionCache, MovingTheFirstDocumentUpOrTheLastDownChangesNothing)
{
    const int projects = session.FolderId("Projects", domain);
    TDbpack& pack = *session.Dbpack;
    // Two extra notes with orders 7 and 8 go into Projects, so the folder holds at least three
    // documents for the test to order.
    for (int order : {7, 8})
        ASSERT_GT(pack.NewDocument(kAdministratorId, projects, -1, -1,
                                   QString("Note %1").arg(order), "Note", order, 1503, -1),
                  0);
    cache().LoadRootFolders();
    // The root load doesn't reach Projects, so its chain is loaded first; loading its children
    // then brings in its documents.
    ASSERT_EQ(cache().LoadFolderIfMissing(projects), 0);
    cache().LoadFolderChildren(projects);
    std::vector<TDOCUMENT*> documents;
    for (const auto& document : cache().DocumentCache) {
        // Documents with life state 1546 are left out of the list the test orders.
        if (document->DOCFOLDID == projects && document->DOCLIFESTUS != 1546)
            documents.push_back(document.get());
    }
    ASSERT_GE(documents.size(), 3u);
    // Sorting by DOCLOCORDER makes front() the first and back() the last in the folder's order.
    std::sort(documents.begin(), documents.end(),
              [](auto* a, auto* b) { return a->DOCLOCORDER < b->DOCLOCORDER; });
    TDOCUMENT* first = documents.front();
    TDOCUMENT* last = documents.back();
    const int firstOrder = first->DOCLOCORDER;
    const int lastOrder = last->DOCLOCORDER;

    // Focus 5 makes MoveSelected act on CurrentDocument, and CurrentFolder is set to the folder
    // that holds it.
    cache().FocusContext = 5;
    cache().CurrentFolder.CopyFolder(*cache().FolderCache.FindById(projects));
    cache().CurrentDocument.CopyDocument(*first);
    cache().MoveSelected(-1);
    cache().CurrentDocument.CopyDocument(*last);
    cache().MoveSelected(+1);
    EXPECT_EQ(first->DOCLOCORDER, firstOrder);
    EXPECT_EQ(last->DOCLOCORDER, lastOrder);
    EXPECT_TRUE(session.Messages.empty());

    cache().MoveSelected(-1);
    EXPECT_LT(last->DOCLOCORDER, lastOrder); // reloaded from the archive, same record
    EXPECT_EQ(cache().CurrentDocument.DOCID, last->DOCID);
    EXPECT_EQ(cache().CurrentDocument.DOCLOCORDER, last->DOCLOCORDER);
    EXPECT_FALSE(cache().Busy);
}

// ---- questions answered from the cache alone ----

class CachedFolders : public ::testing::Test
{
protected:
    // Each test here writes folders straight into an empty cache, with no archive reads, so only
    // the cache's own logic answers.
    void SetUp() override { ASSERT_TRUE(session.IsValid()); }

    // The new record gets only an id, a master and a code. The returned reference points at the
    // heap object the unique_ptr owns, so it stays valid after later push_backs.
    TFOLDER& AddFolder(int id, int parent, const char* code)
    {
        auto folder = std::make_unique<TFOLDER>();
        folder->FOLDID = id;
        folder->FOLDMASTERID = parent;
        folder->FOLDCODE = code;
        session.Cache->FolderCache.push_back(std::move(folder));
        return *session.Cache->FolderCache.back();
    }

    DemoSession session;
};

TEST_F(CachedFolders, BuildFolderPathWalksTheCachedChain)
{
    AddFolder(20, 1, "L");
    AddFolder(300, 20, "D");
    AddFolder(301, 300, "F");
    AddFolder(500, 400, "Orphan");
    const TfrmArchParameters& cache = *session.Cache;
    // The walk for 301 reads F, then its master 300 gives D, and 20 gives L. Master 1 isn't
    // cached, so the walk stops there, and the codes are joined from the top, each followed by a
    // slash. An uncached id gives just the slash.
    EXPECT_EQ(cache.BuildFolderPath(301), "L/D/F/");
    EXPECT_EQ(cache.BuildFolderPath(20), "L/");
    EXPECT_EQ(cache.BuildFolderPath(500), "Orphan/");
    EXPECT_EQ(cache.BuildFolderPath(999), "/");
}

TEST_F(CachedFolders, BuildFolderPathStopsOnACycle)
{
    AddFolder(600, 602, "A");
    AddFolder(601, 600, "B");
    AddFolder(602, 601, "C");
    AddFolder(700, 700, "Self");
    // 602 reads C, 601 gives B and 600 gives A. The master of 600 is 602, already visited, so the
    // walk stops with each folder named once. A folder that is its own master gives only itself.
    EXPECT_EQ(session.Cache->BuildFolderPath(602), "A/B/C/");
    EXPECT_EQ(session.Cache->BuildFolderPath(700), "Self/");
}

TEST_F(CachedFolders, ClipboardKindDescribesTheFirstEntryAndItsOwner)
{
    TfrmArchParameters& cache = *session.Cache;
    TFOLDER& parent = AddFolder(300, 20, "P");
    AddFolder(301, 300, "F");
    auto document = std::make_unique<TDOCUMENT>();
    document->DOCID = 900;
    document->DOCFOLDID = 300;
    cache.DocumentCache.push_back(std::move(document));
    auto attribute = std::make_unique<TATTRIBUTES>();
    attribute->ATRID = 50;
    attribute->ATRMASTERID = 900;
    // ATRMASTESSNS 2 makes the attribute's master a document, matching owner kind 2 in the cases;
    // STMASTESSNS 1 makes the stamp's master a folder.
    attribute->ATRMASTESSNS = 2;
    cache.AttributeCache.push_back(std::move(attribute));
    auto stamp = std::make_unique<TSTAMPATTRS>();
    stamp->STATTRID = 60;
    stamp->STMASTERID = 300;
    stamp->STMASTESSNS = 1;
    cache.StampCache.push_back(std::move(stamp));
    TDOCUMENT* cachedDocument = cache.DocumentCache.FindById(900);

    struct Case
    {
        RecordRef entry;
        int kind;
        int ownerKind;
        const TFOLDER* ownerFolder;
        const TDOCUMENT* ownerDocument;
    };
    // Kinds 1 to 4 stand for folder, document, attribute and stamp. The owner is the folder or
    // document that holds the entry. An uncached entry or an employee gives -1 and no owners.
    const Case cases[] = {
        {{RecordKind::Folder, 301}, 1, 1, &parent, nullptr},
        {{RecordKind::Document, 900}, 2, 1, &parent, nullptr},
        {{RecordKind::Attribute, 50}, 3, 2, nullptr, cachedDocument},
        {{RecordKind::Stamp, 60}, 4, 1, &parent, nullptr},
        {{RecordKind::Folder, 12345}, -1, -1, nullptr, nullptr}, // no longer cached
        {{RecordKind::Employee, 11}, -1, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The second entry is always a cached folder, so Count is 2 and every other answer comes
        // from the first entry alone.
        cache.ClipboardList = {c.entry, {RecordKind::Folder, 301}};
        const auto info = cache.ClipboardKind();
        EXPECT_EQ(info.Count, 2);
        EXPECT_EQ(info.Kind, c.kind) << c.entry.Id;
        EXPECT_EQ(info.OwnerKind, c.ownerKind) << c.entry.Id;
        EXPECT_EQ(info.OwnerFolder, c.ownerFolder) << c.entry.Id;
        EXPECT_EQ(info.OwnerDocument, c.ownerDocument) << c.entry.Id;
    }

    cache.ClipboardList.clear();
    const auto empty = cache.ClipboardKind();
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(empty.Kind, -1);
    EXPECT_EQ(empty.OwnerKind, -1);
    EXPECT_EQ(empty.OwnerFolder, nullptr);
    EXPECT_EQ(empty.OwnerDocument, nullptr);
}

} // namespace
