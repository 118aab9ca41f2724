/*
 * Unit tests for the routines that search, edit, merge, copy and display lists of archive records,
 * built with the recordfactory helpers. Each test builds its own lists, so no state is shared
 * between tests. The lookup and removal tests check which entry an id selects and what is left
 * after a removal. The merge tests check that records already cached keep their addresses while
 * new ones are appended in source order. The view tests fill a TDisplayStrings with zero-padded
 * text keys and the kind and id of each record, and Texts and Ids flatten such a view so a whole
 * ordering can be compared in one assertion.
 */
#include "data/uRecordLists.h"
#include "data/uSubtreeRead.h"
#include "recordfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace recordfactory;

namespace {

// Collects each item's Text in view order, so a whole view compares with one EXPECT_EQ.
std::vector<QString> Texts(const TDisplayStrings& strings)
{
    std::vector<QString> texts;
    for (const auto& item : strings)
        texts.push_back(item.Text);
    return texts;
}

// Collects the id each item refers to; for member and team views that is the membership or team
// row, not the employee.
std::vector<int> Ids(const TDisplayStrings& strings)
{
    std::vector<int> ids;
    for (const auto& item : strings)
        ids.push_back(item.Record.Id);
    return ids;
}

// Every folder gets parent 1; the ids keep their order and may repeat, which the duplicate-id case
// needs.
TFolderList FoldersWithIds(const std::vector<int>& ids)
{
    TFolderList list;
    for (int id : ids)
        list.push_back(Folder(id, 1));
    return list;
}

// ---- index, find, remove ----

TEST(ListRoutines, IndexFindAndRemoveById)
{
    // One row of the table-driven test: a starting list, the id looked up and the outcomes
    // expected for index, find and remove.
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        int wanted;
        // -1 stands for "not found", and the expected pointer is then nullptr.
        int expectedIndex;
        // Only the first match goes: removing 101 from {101, 201, 101} leaves {201, 101}.
        std::vector<int> idsAfterRemove;
    };
    const std::vector<Case> cases = {
        {"empty list", {}, 101, -1, {}},
        {"absent id", {101, 201}, 301, -1, {101, 201}},
        {"middle", {101, 201, 301}, 201, 1, {101, 301}},
        {"first of two equal ids", {101, 201, 101}, 101, 0, {201, 101}},
    };
    // Each case builds a fresh list, because RemoveFolder changes it.
    for (const Case& c : cases) {
        TFolderList folders = FoldersWithIds(c.ids);
        EXPECT_EQ(FolderIndexById(folders, c.wanted), c.expectedIndex) << c.name;
        TFOLDER* found = FindFolderById(folders, c.wanted);
        // The found pointer must be the list's own element, not a copy.
        EXPECT_EQ(found, c.expectedIndex < 0 ? nullptr : folders[c.expectedIndex].get()) << c.name;

        // A separate record with only the id set, so removal is shown to match by id and not by
        // address.
        TFOLDER probe;
        probe.FOLDID = c.wanted;
        RemoveFolder(folders, probe);
        std::vector<int> remaining;
        for (const auto& f : folders)
            remaining.push_back(f->FOLDID);
        EXPECT_EQ(remaining, c.idsAfterRemove) << c.name;
    }
}

// The argument is an element of the list, so it is destroyed during the call; the routine must
// still remove 201 and leave 301 at index 1.
TEST(ListRoutines, RemoveFolderAcceptsTheListsOwnRecord)
{
    TFolderList folders = FoldersWithIds({101, 201, 301});
    RemoveFolder(folders, *folders[1]); // the record goes while the routine reads it
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(FolderIndexById(folders, 301), 1);
}

TEST(ListRoutines, EachClassFindsByItsOwnId)
{
    TOwnershipList memberships;
    memberships.push_back(Membership(501, 7, 900)); // WSMASTERID is the row's id
    TStampList stamps;
    stamps.push_back(Stamp(601, 101, 2, 1));
    TArchParameterList parameters;
    parameters.push_back(Parameter(1301, 13, 1, "Manager"));
    TDocumentList documents;
    documents.push_back(Document(701, 101));

    // Lookup goes by the row id 501; the employee id 900 in the same row finds nothing.
    EXPECT_EQ(OwnershipIndexById(memberships, 501), 0);
    EXPECT_EQ(OwnershipIndexById(memberships, 900), -1);
    EXPECT_EQ(FindStampById(stamps, 601), stamps[0].get());
    // Only the id has to match: a probe with group 0, value 0 and no name still finds parameter
    // 1301.
    EXPECT_EQ(FindArchParameter(parameters, *Parameter(1301, 0, 0, "")), parameters[0].get());
    // Same group and value as the stored parameter but a different id, so it is not found.
    EXPECT_EQ(ArchParameterIndexOf(*Parameter(1302, 13, 1, ""), parameters), -1);
    // The probe's folder 999 differs from the stored one, yet id 701 still gives index 0.
    EXPECT_EQ(DocumentIndexOf(*Document(701, 999), documents), 0);

    RemoveOwnershipById(memberships, 900); // not a row id: nothing goes
    EXPECT_EQ(memberships.size(), 1u);
    RemoveOwnershipById(memberships, 501);
    EXPECT_TRUE(memberships.empty());
    RemoveStampById(stamps, 601);
    EXPECT_TRUE(stamps.empty());
}

TEST(ListRoutines, RemoveFolderDocumentsTakesOnlyThatFolders)
{
    TDocumentList documents;
    documents.push_back(Document(1, 101));
    documents.push_back(Document(2, 201));
    documents.push_back(nullptr);
    documents.push_back(Document(3, 101));
    documents.push_back(Document(4, 201));
    // Kept to show that the surviving record is the same object after the removal.
    const TDOCUMENT* kept = documents[4].get();

    RemoveFolderDocuments(documents, 101);

    // Documents 1 and 3 go but the null entry stays, so the list is {2, null, 4}, and document 4
    // sits at index 2.
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(FindDocumentById(documents, 1), nullptr);
    EXPECT_EQ(FindDocumentById(documents, 3), nullptr);
    EXPECT_EQ(FindDocumentById(documents, 4), kept);
    EXPECT_EQ(DocumentIndexOf(*kept, documents), 2);

    // A folder with no documents leaves the list as it was.
    RemoveFolderDocuments(documents, 999);
    EXPECT_EQ(documents.size(), 3u);
}

TEST(ListRoutines, FreeEmptiesTheList)
{
    TFolderList folders = FoldersWithIds({1, 2});
    FreeFolderList(folders);
    EXPECT_TRUE(folders.empty());
    FreeFolderList(folders); // freeing an empty list is harmless
    EXPECT_TRUE(folders.empty());
}

// ---- merge and copy ----

TEST(ListRoutines, MergeUpdatesInPlaceAndAppendsNewRecords)
{
    TFolderList cache;
    cache.push_back(Folder(101, 1, 1, "old name"));
    cache.push_back(Folder(201, 1, 2, "untouched"));
    TFOLDER& held = *cache[0]; // a window holds this reference across the reload

    TFolderList loaded;
    loaded.push_back(Folder(101, 1, 5, "new name"));
    loaded.push_back(Folder(301, 101, 1, "new folder"));
    for (int id = 1000; id < 1500; ++id) // enough appends to move a vector's storage
        loaded.push_back(Folder(id, 301));

    // The first argument is the source and the second the target.
    MergeFolderList(loaded, cache);

    // An id already in the target is updated in place, so a reference held before the merge sees
    // the new values.
    EXPECT_EQ(&held, FindFolderById(cache, 101));
    EXPECT_EQ(held.FOLDNAME.str(), "new name");
    EXPECT_EQ(held.FOLDLOCORDER, 5);
    EXPECT_EQ(FindFolderById(cache, 201)->FOLDNAME.str(), "untouched");
    // 2 cached folders + folder 301 + 500 folders 1000..1499 = 503; the updated 101 adds nothing.
    ASSERT_EQ(cache.size(), 503u);
    // New records follow the cached ones in source order: 301 at index 2, 1499 at index 502.
    EXPECT_EQ(FolderIndexById(cache, 301), 2);
    EXPECT_EQ(FolderIndexById(cache, 1499), 502);

    // the source keeps its own records: the target got copies
    EXPECT_NE(FindFolderById(cache, 301), loaded[1].get());
    // Merging from an lvalue copies, so the source records are left unchanged.
    EXPECT_EQ(loaded[0]->FOLDNAME.str(), "new name");
}

// The second id-7 record updates the copy the first one appended, so one record remains, with
// order 2.
TEST(ListRoutines, MergeOfARecordTwiceInTheSourceLeavesOneCopyWithTheLastValues)
{
    TDocumentList cache;
    TDocumentList loaded;
    loaded.push_back(Document(7, 101, 1));
    loaded.push_back(Document(7, 101, 2));
    MergeDocumentList(loaded, cache);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0]->DOCLOCORDER, 2);
}

// Source and target are the same list; the merge must neither duplicate nor lose the owner.
TEST(ListRoutines, MergeIntoItselfChangesNothing)
{
    TOwnerList owners;
    owners.push_back(Owner(5, 101, 900));
    MergeOwnerList(owners, owners);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0]->WREMPID, 900);
}

TEST(ListRoutines, ASubtreeReadMergesEveryListWhateverTheNumberOfItsRecords)
{
    // Short lists are merged one after the other; long ones (here the attributes and the
    // stamps) beside them.
    for (const std::size_t count : {std::size_t(3), SubtreeLists::kMergedApartFrom + 5}) {
        SubtreeLists cache; // as the session cache's lists
        TDocumentList& documents = cache.Documents;
        TAttributeList& attributes = cache.Attributes;
        documents.push_back(Document(7, 101, 1));
        attributes.push_back(std::make_unique<TATTRIBUTES>());
        attributes[0]->ATRID = 1;
        attributes[0]->ATRINTG = 10;
        // Attribute 1 is also in the read, so this record must be updated in place and keep its
        // address.
        const TATTRIBUTES* cachedFirst = attributes[0].get();

        SubtreeLists read;
        read.Documents.push_back(Document(7, 101, 4));
        read.Documents.push_back(Document(8, 101, 5));
        for (std::size_t id = 1; id <= count; ++id) {
            auto attribute = std::make_unique<TATTRIBUTES>();
            attribute->ATRID = int(id);
            attribute->ATRINTG = 99;
            read.Attributes.push_back(std::move(attribute));
            auto stamp = std::make_unique<TSTAMPATTRS>();
            stamp->STATTRID = int(id);
            read.Stamps.push_back(std::move(stamp));
        }
        // Merging from an rvalue empties the read's lists, as the last assertion checks.
        std::move(read).MergeInto(cache.Refs());

        ASSERT_EQ(attributes.size(), count) << count;
        EXPECT_EQ(attributes[0].get(), cachedFirst) << count;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(attributes[i]->ATRID, int(i + 1)) << count;
            ASSERT_EQ(attributes[i]->ATRINTG, 99) << count;
        }
        // IndexOfId must agree with the order of the merged list, down to the last appended id.
        EXPECT_EQ(attributes.IndexOfId(int(count)), int(count - 1)) << count;
        ASSERT_EQ(documents.size(), 2u) << count;
        // Cached document 7 takes order 4 from the read; document 8 is appended after it.
        EXPECT_EQ(documents[0]->DOCLOCORDER, 4) << count;
        EXPECT_EQ(documents[1]->DOCID, 8) << count;
        // The cache had no stamps, so every read stamp ends up in it, in read order.
        ASSERT_EQ(cache.Stamps.size(), count) << count;
        EXPECT_EQ(cache.Stamps.IndexOfId(int(count)), int(count - 1)) << count;
        EXPECT_TRUE(read.Attributes.empty() && read.Documents.empty() && read.Stamps.empty())
            << count;
    }
}

// A cache and a read that overlap: an updated record, a new one, one read twice and an
// empty entry.
struct MergeFixture
{
    TDocumentList cache;
    TDocumentList read;

    MergeFixture()
    {
        cache.push_back(Document(7, 101, 1));
        cache.push_back(Document(8, 101, 2));
        read.push_back(Document(9, 102, 3));
        read.push_back(Document(7, 101, 4));
        // A null entry in the source is skipped, not merged.
        read.push_back(nullptr);
        read.push_back(Document(10, 102, 5));
        // Id 9 appears twice; the later order 6 has to win.
        read.push_back(Document(9, 102, 6));
    }
};

// Reads every entry, so it expects a list without null entries, as merged lists here are.
std::vector<std::pair<int, int>> IdsAndOrders(const TDocumentList& list)
{
    std::vector<std::pair<int, int>> rows;
    for (const auto& document : list)
        rows.emplace_back(document->DOCID, document->DOCLOCORDER);
    return rows;
}

// Expected {7,4},{8,2},{9,6},{10,5}: 7 updated, 8 untouched, 9 appended at its first sight and
// then updated, the null skipped, 10 appended.
TEST(ListRoutines, MovingMergeGivesTheSameListAsCopyingMerge)
{
    MergeFixture copied;
    MergeDocumentList(copied.read, copied.cache);

    MergeFixture moved;
    const TDOCUMENT* held = moved.cache[0].get();
    // read[3] is document 10, the only source record that is not updated later.
    const TDOCUMENT* newRecord = moved.read[3].get();
    // The rvalue overload hands new records over instead of copying them.
    MergeDocumentList(std::move(moved.read), moved.cache);

    EXPECT_EQ(IdsAndOrders(moved.cache), IdsAndOrders(copied.cache));
    EXPECT_EQ(IdsAndOrders(moved.cache),
              (std::vector<std::pair<int, int>>{{7, 4}, {8, 2}, {9, 6}, {10, 5}}));
    EXPECT_EQ(moved.cache[0].get(), held);      // cached records keep their addresses
    EXPECT_EQ(moved.cache[3].get(), newRecord); // new records move over, uncopied
    EXPECT_EQ(FindDocumentById(moved.cache, 10), newRecord);
    EXPECT_TRUE(moved.read.empty());
}

TEST(ListRoutines, CopyFolderListReplacesTheTarget)
{
    TFolderList source = FoldersWithIds({3, 1, 2});
    source.push_back(nullptr);
    TFolderList target = FoldersWithIds({9});

    // The target's folder 9 is dropped and the null entry in the source is skipped, leaving three
    // copies in source order.
    CopyFolderList(source, target);

    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0]->FOLDID, 3);
    EXPECT_EQ(target[2]->FOLDID, 2);
    EXPECT_EQ(FindFolderById(target, 9), nullptr);
    // The target holds copies, not the source's objects.
    EXPECT_NE(target[0].get(), source[0].get());

    CopyFolderList(target, target); // would free its own source
    EXPECT_EQ(target.size(), 3u);
}

// ---- sorted views ----

TEST(SortedViews, OrderKeysAreFiveDigitTextAndSortAsText)
{
    // Only the parent's id, 101, selects which folders are listed.
    const TFOLDER parent = *Folder(101, 1);
    TFolderList folders;
    folders.push_back(Folder(1, 101, 20));
    folders.push_back(Folder(2, 101, 3));
    folders.push_back(Folder(3, 101, 100000));
    folders.push_back(Folder(4, 101, -1));
    folders.push_back(Folder(5, 999, 1)); // another parent's
    folders.push_back(Folder(6, 101, 99999));

    // A stale entry that the view must clear before filling.
    TDisplayStrings strings{{"stale item", {}}};
    SubfoldersView(parent, folders, strings);

    // Keys are "%.5d" text compared as text: "100000" sorts before "99999" because '1' < '9', and
    // "-00001" comes first.
    EXPECT_EQ(Texts(strings),
              (std::vector<QString>{"-00001", "00003", "00020", "100000", "99999"}));
    EXPECT_EQ(Ids(strings), (std::vector<int>{4, 2, 1, 3, 6}));
    EXPECT_EQ(strings[0].Record.Kind, RecordKind::Folder);
}

TEST(SortedViews, KeysAreWhatPrintfWrites)
{
    for (const int value : {0, 7, -7, 12345, 123456, -99999, std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min()}) {
        // Compared with printf output even for INT_MIN and INT_MAX, where the number is wider than
        // the padding.
        EXPECT_EQ(OrderKey(value), QString::asprintf("%.5d", value)) << value;
        EXPECT_EQ(IdKey(value), QString::asprintf("%.7d", value)) << value;
    }
}

TEST(SortedViews, EqualKeysKeepListOrder)
{
    const TFOLDER folder = *Folder(101, 1);
    TDocumentList documents;
    documents.push_back(Document(30, 101, 2));
    documents.push_back(Document(10, 101, 1));
    documents.push_back(Document(20, 101, 2));
    documents.push_back(Document(40, 101, 1));

    TDisplayStrings strings;
    FolderDocumentsView(folder, documents, strings);

    // Order 1 documents 10 and 40 keep their list order, then order 2 documents 30 and 20.
    EXPECT_EQ(Ids(strings), (std::vector<int>{10, 40, 30, 20}));
}

TEST(SortedViews, NamesSortWithoutRegardToCase)
{
    TEmployeeList employees;
    employees.push_back(Employee(1, "bravo", 10));
    employees.push_back(Employee(2, "Alpha", 20));
    employees.push_back(Employee(3, "charlie", 10));
    employees.push_back(Employee(4, "ALPHA", 10));

    TDisplayStrings strings;
    EmployeesView(employees, strings);
    // Case is ignored, and "Alpha" precedes "ALPHA" only because it comes first in the list.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"Alpha", "ALPHA", "bravo", "charlie"}));

    // Only department 10: ALPHA (4), bravo (1), charlie (3).
    DeptEmployeesView(employees, strings, 10);
    EXPECT_EQ(Ids(strings), (std::vector<int>{4, 1, 3}));
}

TEST(SortedViews, SiblingsIncludeTheFolderAndStayUnsorted)
{
    TFolderList folders;
    folders.push_back(Folder(1, 101, 9));
    folders.push_back(Folder(2, 101, 1));
    folders.push_back(Folder(3, 202, 5));

    TDisplayStrings strings;
    SiblingFoldersView(*folders[0], folders, strings);
    // Both folders with parent 101, the given folder included, listed in list order although their
    // keys 9 and 1 would sort the other way.
    EXPECT_EQ(Ids(strings), (std::vector<int>{1, 2}));
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"00009", "00001"}));
}

TEST(SortedViews, MemberKeysNameTheEmployeeOrSayWhyNot)
{
    TEmployeeList employees;
    employees.push_back(Employee(900, "Zed"));
    employees.push_back(Employee(901, "amy"));
    TOwnershipList memberships;
    memberships.push_back(Membership(1, 5, 900));
    memberships.push_back(Membership(2, 5, 901));
    memberships.push_back(Membership(3, 5, 777)); // no such employee
    memberships.push_back(Membership(4, 6, 900)); // another group

    TDisplayStrings strings;
    GroupMembersView(memberships, &employees, strings, 5);
    // The membership whose employee is absent shows "n/a" and sorts among the names without regard
    // to case.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"amy", "n/a", "Zed"}));
    EXPECT_EQ(Ids(strings), (std::vector<int>{2, 3, 1})); // the membership rows
    EXPECT_EQ(strings[0].Record.Kind, RecordKind::Ownership);

    GroupMembersView(memberships, nullptr, strings, 5);
    // Without an employee list the key is the employee id as text.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"777", "900", "901"}));

    TTeamList teams;
    teams.push_back(Team(11, 101, 1, 901, 210, 210));
    teams.push_back(Team(12, 101, 2, 900, 210, 210)); // a document's row
    teams.push_back(Team(13, 101, 1, 900, 210, 210));
    // Only rows of folder 101 with the third argument 1; 11 (amy) precedes 13 (Zed) by name.
    TeamMembersView(teams, &employees, strings, 101, 1);
    EXPECT_EQ(Ids(strings), (std::vector<int>{11, 13}));
}

TEST(SortedViews, StampsAndAttributesOfOneOwner)
{
    TStampList stamps;
    stamps.push_back(Stamp(1, 101, 2, 2));
    stamps.push_back(Stamp(2, 101, 1, 1)); // same id, other owner kind
    stamps.push_back(Stamp(3, 101, 2, 1));
    TDisplayStrings strings;
    StampsView(stamps, strings, 101, 2);
    // Owner 101 with owner kind 2 only, ordered by the last argument: stamp 3 (1) before stamp 1
    // (2).
    EXPECT_EQ(Ids(strings), (std::vector<int>{3, 1}));

    TAttributeList attributes;
    attributes.push_back(Attribute(1, 101, 2, 2, 5, 0));
    attributes.push_back(Attribute(2, 101, 2, 1, 1, 991));
    attributes.push_back(Attribute(3, 101, 2, 2, 4, 0));
    // Page 2 of owner 101: attribute 3 (order 4) before attribute 1 (order 5); attribute 2 is on
    // page 1.
    AttributesView(attributes, strings, 101, 2, 2);
    EXPECT_EQ(Ids(strings), (std::vector<int>{3, 1}));
}

TEST(SortedViews, AViewOfALongListHoldsTheSameRecordsInTheSameOrder)
{
    // Long enough to be read on several threads, with empty entries and equal keys.
    constexpr int kAttributes = 150'000;
    TAttributeList attributes;
    std::vector<std::pair<int, int>> expected; // order, id of owner 7's page-2 attributes
    for (int i = 0; i < kAttributes; ++i) {
        // Every 997th entry is null, so the view must skip empty entries in every part of the
        // list.
        if (i % 997 == 0) {
            attributes.push_back(nullptr);
            continue;
        }
        const int owner = i % 500;
        const int ownerKind = 1 + (i / 500) % 2;
        // Orders only range over 0..12, so most keys are equal and stability is tested across the
        // whole list.
        const int order = (kAttributes - i) % 13;
        attributes.push_back(Attribute(i + 1, owner, ownerKind, 2, order, 0));
        if (owner == 7 && ownerKind == 2)
            expected.push_back({order, i + 1});
    }
    // The expected ids come from a stable sort by order over the list order, which the view must
    // reproduce.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> expectedIds;
    for (const auto& [order, id] : expected)
        expectedIds.push_back(id);

    TDisplayStrings strings;
    AttributesView(attributes, strings, 7, 2, 2);
    EXPECT_EQ(Ids(strings), expectedIds);
}

TEST(SortedViews, ParameterGroups)
{
    TArchParameterList parameters;
    parameters.push_back(Parameter(1, 13, 3, "Gamma"));
    parameters.push_back(Parameter(2, 13, 0, "Hidden"));
    parameters.push_back(Parameter(3, 13, 1, "beta"));
    parameters.push_back(Parameter(4, 14, 2, "Other group"));
    parameters.push_back(Parameter(5, 13, 2, "alpha"));

    TDisplayStrings strings;
    ArchParameterGroupByName(parameters, strings, 13);
    // Value 0 ("Hidden") is left out of the by-name view, and group 14 is left out of both views.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"alpha", "beta", "Gamma"}));

    ArchParameterGroupByValue(parameters, strings, 13);
    // By value 0, 1, 2, 3; names play no part here.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"Hidden", "beta", "alpha", "Gamma"}));
    EXPECT_EQ(Ids(strings), (std::vector<int>{2, 3, 5, 1}));
}

TEST(SortedViews, LibraryNameListListsTheFieldsOfTheLibrarysGroup)
{
    TArchParameterList parameters;
    parameters.push_back(Parameter(40, 6, 12, "Library 12"));
    parameters.push_back(Parameter(1200, 40, 0, "Second field"));
    parameters.push_back(Parameter(900, 40, 0, "First field"));
    parameters.push_back(Parameter(950, 41, 0, "Another library's"));

    TDisplayStrings strings{{"stale", {}}};
    LibraryNameList(parameters, strings, 6, 12);
    // Parameter 40 (group 6, value 12) names the library, and its id 40 is the group whose fields
    // are listed, keyed by IdKey of their ids.
    EXPECT_EQ(Texts(strings), (std::vector<QString>{"0000900", "0001200"}));

    LibraryNameList(parameters, strings, 6, 13);
    // No group 6 parameter has value 13, so the view is only cleared.
    EXPECT_TRUE(strings.empty());
}

// ---- display strings ----

TEST(DisplayStrings, ItemsReferToRecordsByKindAndId)
{
    TFolderList folders = FoldersWithIds({101, 201});
    TDocumentList documents;
    documents.push_back(Document(201, 101));
    TDisplayStrings strings;
    // Folders 101 and 201 both have parent 1, so the view holds them at indexes 0 and 1; the
    // document item with id 201 is added at index 2.
    SubfoldersView(*Folder(1, 0), folders, strings);
    strings.push_back({"a document", {RecordKind::Document, 201}});

    // The lookup matches on kind as well as id: folder 201 is at index 1 and document 201 at index
    // 2, and no employee item exists.
    EXPECT_EQ(FolderIndexInStrings(strings, 201), 1);
    EXPECT_EQ(DocumentIndexInStrings(strings, 201), 2);
    EXPECT_EQ(EmployeeIndexInStrings(strings, 201), -1);
    EXPECT_EQ(FindFolderInStrings(strings, folders, 201), folders[1].get());
    EXPECT_EQ(FindDocumentInStrings(strings, documents, 201), documents[0].get());
    // An item resolves only against a list of its own kind.
    EXPECT_EQ(RecordOfItem(strings[2], folders), nullptr); // a document item is no folder

    // an item outlives its record: it then resolves to nothing
    RemoveFolder(folders, *folders[1]);
    EXPECT_EQ(FindFolderInStrings(strings, folders, 201), nullptr);

    // Removes the item only; the record stays in its list.
    RemoveDocumentFromStrings(strings, *documents[0]);
    EXPECT_EQ(strings.size(), 2u);
    EXPECT_EQ(documents.size(), 1u); // the document itself stays
}

// ---- single lookups ----

TEST(SingleLookups, ParameterByValueFirstAndLast)
{
    TArchParameterList parameters;
    parameters.push_back(Parameter(1, 22, 1, "first", 4));
    parameters.push_back(Parameter(2, 22, 1, "last", 5));
    parameters.push_back(Parameter(3, 23, 1, "other group"));

    // The record lookup returns the first parameter with group 22 and value 1, while the name
    // lookup returns the last one's name.
    EXPECT_EQ(FindArchParameterByValue(parameters, 22, 1), parameters[0].get());
    EXPECT_EQ(ArchParameterNameByValue(parameters, 22, 1), "last");
    EXPECT_EQ(FindArchParameterByValue(parameters, 22, 2), nullptr);
    EXPECT_EQ(ArchParameterNameByValue(parameters, 22, 2), "");
    // The icon is the fifth factory argument; -1 when no parameter has the id.
    EXPECT_EQ(ArchParameterIcon(*Parameter(2, 0, 0, ""), parameters), 5);
    EXPECT_EQ(ArchParameterIcon(*Parameter(9, 0, 0, ""), parameters), -1);
    EXPECT_EQ(ArchParameterName(*Parameter(3, 0, 0, ""), parameters), "other group");
}

TEST(SingleLookups, GroupsMembershipsAndTeams)
{
    TOwnerList owners;
    owners.push_back(Owner(5, 101, 900));
    owners.push_back(Owner(6, 101, 901));
    // Index of the first owner row of folder 101; -1 when the folder has none.
    EXPECT_EQ(OwnerIndexByFolder(owners, 101), 0);
    EXPECT_EQ(OwnerIndexByFolder(owners, 102), -1);

    TOwnershipList memberships;
    memberships.push_back(Membership(1, 5, 900));
    // Group and employee must both match one row.
    EXPECT_TRUE(IsGroupMember(memberships, 5, 900));
    EXPECT_FALSE(IsGroupMember(memberships, 6, 900));
    EXPECT_FALSE(IsGroupMember(memberships, 5, 901));

    TTeamList teams;
    teams.push_back(Team(11, 101, 2, 900, 0, 0));
    teams.push_back(Team(12, 101, 1, 900, 0, 0));
    // Row 11 has the wrong third argument, so the row id of 12 is returned; -1 when nothing
    // matches.
    EXPECT_EQ(FindTeamId(teams, 101, 1, 900), 12);
    EXPECT_EQ(FindTeamId(teams, 101, 1, 901), -1);
}

TEST(SingleLookups, AttributeByKindTakesPageOneInPageOrder)
{
    TAttributeList attributes;
    attributes.push_back(Attribute(1, 101, 2, 1, 7, 991));
    attributes.push_back(Attribute(2, 101, 2, 2, 1, 991)); // page 2 does not count
    attributes.push_back(Attribute(3, 101, 2, 1, 3, 991));
    attributes.push_back(Attribute(4, 102, 2, 1, 1, 991)); // another document

    // Among page 1 entries of document 101, the lowest page order wins: attribute 3 (3) over
    // attribute 1 (7).
    EXPECT_EQ(FindAttributeByKind(attributes, 991, 101, 2), attributes[2].get());
    EXPECT_EQ(FindAttributeByKind(attributes, 992, 101, 2), nullptr);
    // The owner kind must match too, so owner kind 1 finds nothing.
    EXPECT_EQ(FindAttributeByKind(attributes, 991, 101, 1), nullptr);
}

} // namespace
