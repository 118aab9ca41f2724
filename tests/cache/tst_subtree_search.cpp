// The subtree read table by table and the search over the tables, on the demo archive: each
// must give what the folder-by-folder reads of the session cache give.

#include "cachefixture.h"

#include "data/uAttributeGroups.h"
#include "data/uCachedLookups.h"
#include "data/uSearchResultSet.h"
#include "data/uSubtreeRead.h"
#include "tools/mkarchive/mkarchive.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using namespace vardomel::mkarchive;

// Passed as the team member and as the writing user in the edge rows, so those rows concern the
// ANNA login in kLogins.
constexpr int kAnna = 201;
const std::pair<const char*, const char*> kLogins[] = {{"MANAGER", "keller1"}, {"ANNA", "berg2"}};

// What a folder read computes for each folder and document besides its columns.
struct ComputedMembers
{
    std::map<int, std::tuple<int, int, int>> Folders; // rights, group here, governing group
    std::map<int, std::tuple<int, int, int, qint64, QString>> Documents; // ... body, extension
    // Keyed by id, so the order in which each way of reading fills the caches doesn't matter; the
    // defaulted comparison checks every entry.
    friend bool operator==(const ComputedMembers&, const ComputedMembers&) = default;
};

ComputedMembers MembersOf(const TfrmArchParameters& cache)
{
    ComputedMembers members;
    for (const auto& f : cache.FolderCache)
        members.Folders[f->FOLDID] = {f->RightsCode, f->OwnerHere, f->GoverningOwner};
    for (const auto& d : cache.DocumentCache)
        members.Documents[d->DOCID] = {d->RightsCode, d->OwnerHere, d->GoverningOwner, d->BodySize,
                                       d->BodyExtension.str()};
    return members;
}

// Every cell of a table as text, row by row.
std::vector<QStringList> Cells(const vardomel::Table& table)
{
    std::vector<QStringList> rows;
    // Only live slots are visited: NextLiveSlot skips deleted ones, and the walk ends once it
    // returns SlotCount or more.
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        QStringList row;
        for (int field = 0; field < table.Fields().size(); ++field)
            row << (table.IsNull(slot, field) ? QStringLiteral("<null>")
                                              : table.AsText(slot, field));
        rows.push_back(row);
    }
    return rows;
}

class SubtreeSearch : public DemoFoldersTest
{
protected:
    void SetUp() override
    {
        DemoFoldersTest::SetUp();
        // The edge rows are added after the base fixture's setup, so every test of this fixture
        // sees them in contracts2024.
        AddDocumentsWithEdgeRows();
    }

    // Documents whose rights or rows each read could get wrong: one with a team row for
    // ANNA, one locked by ANNA, one with an attribute on another page and a second
    // signature, an accounting document and a stored version.
    void AddDocumentsWithEdgeRows()
    {
        TDbpack& pack = *session.Dbpack;
        const int folder = contracts2024;
        // Each call adds a document with the given code and life state to contracts2024 as the
        // administrator and fails the test if no positive id comes back.
        const auto document = [&](const char* code, int lifeState) {
            const int id =
                pack.NewDocument(kAdministratorId, folder, 1, 1, code, code, 50, lifeState, -1);
            EXPECT_GT(id, 0) << code;
            return id;
        };
        const int teamed = document("Teamed", 1503);
        EXPECT_GT(pack.NewTeam(kAdministratorId, teamed, 2, kAnna, 250, 250), 0);
        const int locked = document("Locked", 1504);
        EXPECT_GT(
            pack.UpdateDocument(kAnna, locked, folder, 1, 1, "Locked", "Locked", 51, 1504, -1), 0);
        const int paged = document("Paged", 1503);
        EXPECT_GT(pack.NewAttribute(kAdministratorId, paged, 2, 1, 3, 5, "Contract no.", 0, 0,
                                    "page one", 0, ""),
                  0);
        EXPECT_GT(pack.NewAttribute(kAdministratorId, paged, 2, 2, 2, 5, "Contract no.", 0, 0,
                                    "page two", 0, ""),
                  0);
        EXPECT_GT(
            pack.NewStamp(kAdministratorId, paged, 2, 2, 1, 2202, 2301, 0, 0, kAnna, 45000, 45001),
            0);
        document("Accounts", 1500);
        document("Stored", 1546);
    }

    SearchRequest RequestFor(const TFOLDER& root)
    {
        // Parameters are reloaded first because both the attribute definitions and the signature
        // lookups are built from ParameterCache.
        cache().ReloadParameters();
        SearchRequest request;
        request.Root.CopyFolder(root);
        const int library = LibraryOfFolder(root, &cache().FolderCache);
        // The result fields combine the attribute definitions of the root group with those of the
        // group of the library that holds the search root.
        request.Fields = SearchResultFields(
            SearchAttributeDefinitions(cache().ParameterCache, kRootAttributeGroup),
            SearchAttributeDefinitions(cache().ParameterCache, AttributeGroupOf(library)), true);
        request.Signatures = SignatureLookups::From(cache().ParameterCache, cache().EmployeeCache);
        return request;
    }

    // The result set as the search built it from the session cache after reading the
    // subtree into it.
    std::unique_ptr<vardomel::Table> ResultFromTheCache(const SearchRequest& request)
    {
        // The search root's children and then its whole subtree are read into the cache. The scope
        // built from the cached tree and the same field list then fill the expected table.
        cache().LoadFolderChildren(request.Root.FOLDID);
        cache().LoadSubtree(request.Root.FOLDID);
        TFolderList scope;
        BuildSearchScope(*FindFolderById(cache().FolderCache, request.Root.FOLDID),
                         cache().FolderCache, scope);
        auto table = std::make_unique<vardomel::Table>(request.Fields);
        FillSearchResultSet(*table, scope,
                            {cache().DocumentCache, cache().AttributeCache, cache().StampCache,
                             cache().EmployeeCache, cache().ParameterCache});
        return table;
    }
};

TEST_F(SubtreeSearch, TheSubtreeReadComputesRightsAndBodiesAsTheFolderReadsDo)
{
    for (const auto& [login, password] : kLogins) {
        ASSERT_TRUE(session.LogOn(login, password));
        cache().LoadRootFolders();
        cache().LoadFolderChildren(domain);
        cache().LoadSubtree(kMainLibraryId);
        const ComputedMembers bySubtree = MembersOf(cache());

        ASSERT_TRUE(session.LogOn(login, password));
        cache().LoadRootFolders();
        cache().LoadFolderChildren(domain);
        LoadNeighbourhoodsBelow(cache(), kMainLibraryId);
        EXPECT_TRUE(MembersOf(cache()) == bySubtree) << login;
        // More than three documents are required, so the comparison can't pass on a nearly empty
        // subtree.
        EXPECT_GT(bySubtree.Documents.size(), 3u) << login;
    }
}

TEST_F(SubtreeSearch, TheSearchOverTheTablesGivesTheResultSetOfTheCache)
{
    for (const auto& [login, password] : kLogins)
        for (const int rootId : {kMainLibraryId, domain, contracts}) {
            ASSERT_TRUE(session.LogOn(login, password));
            cache().LoadRootFolders();
            cache().LoadFolderChildren(domain);
            const TFOLDER* root = FindFolderById(cache().FolderCache, rootId);
            ASSERT_NE(root, nullptr);
            const SearchRequest request = RequestFor(*root);
            std::unique_ptr<vardomel::Table> result;
            ASSERT_EQ(RunSearch(*session.Dbpack, request, result), 0);
            ASSERT_NE(result, nullptr);

            const auto expected = Cells(*ResultFromTheCache(request));
            // The search over the tables must give the same cells, in the same row order, as the
            // table built from the cache.
            EXPECT_EQ(Cells(*result), expected) << login << " " << rootId;
            EXPECT_FALSE(expected.empty()) << login << " " << rootId;
            EXPECT_GT(request.Fields.size(), 13) << "attribute fields";
        }
}

TEST_F(SubtreeSearch, ACancelledSearchLeavesTheResultAlone)
{
    cache().LoadRootFolders();
    const SearchRequest request = RequestFor(*FindFolderById(cache().FolderCache, domain));
    // The flag is already set when the search starts, so it must answer kCancelled and leave the
    // result pointer on the same table object.
    const std::atomic<bool> cancelled{true};
    auto result = std::make_unique<vardomel::Table>();
    const vardomel::Table* before = result.get();
    EXPECT_EQ(RunSearch(*session.Dbpack, request, result, &cancelled), SubtreeRead::kCancelled);
    EXPECT_EQ(result.get(), before);
}

TEST_F(SubtreeSearch, ASearchOfAFolderThatIsGoneFindsNothing)
{
    cache().LoadRootFolders();
    SearchRequest request = RequestFor(*FindFolderById(cache().FolderCache, domain));
    // The root id is changed only in the request. A root missing from the archive answers
    // kMissingRecord, and the result stays null.
    request.Root.FOLDID = 999999;
    std::unique_ptr<vardomel::Table> result;
    EXPECT_EQ(RunSearch(*session.Dbpack, request, result), TDbpack::kMissingRecord);
    EXPECT_EQ(result, nullptr);
}

} // namespace
