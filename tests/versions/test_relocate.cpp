#include "movefixture.h"

#include <vector>

namespace {

// Folders: 1 (top) > 2 > 300 > 400 > 410, 2 > 420 (empty) and 1 > 100; 700 and 701 are each other's
// parent. Documents 500 .. 503 in folder 300; 600 .. 603 in folder 400.
class RelocateTest : public MoveFixture
{
protected:
    void SetUp() override
    {
        AddFolder(1, 0);
        AddFolder(2, 1);
        AddFolder(100, 1, 3);
        AddFolder(300, 2, 1);
        AddFolder(400, 300, 1);
        AddFolder(410, 400, 1);
        AddFolder(420, 2, 2);
        AddFolder(700, 701);
        AddFolder(701, 700);
        AddDocument(500, 300, 1);
        AddDocument(501, 300, 1, TDbpack::kOldVersionState, 500);
        AddDocument(600, 400, 1);
        AddDocument(601, 400, 7);
        AddDocument(602, 400, 2);
        AddDocument(603, 400, 9, TDbpack::kOldVersionState, 601);
    }
};

TEST_F(RelocateTest, DocumentIsAppendedAfterTheCurrentDocumentsAndStamped)
{
    Load();

    ASSERT_EQ(pack->Relocate(kActing, 2, 400, 500), 0);

    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 500, "DOCFOLDID"), 400);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 500, "DOCLOCORDER"), 8); // version 603 (9) ignored
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 500, "DOCWHOID"), kActing);
    EXPECT_EQ(SavedTime("DOCUMENTS", "DOCID", 500, "DOCWHENID"), kNow);
    // Its old version stays behind.
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 501, "DOCFOLDID"), 300);
}

TEST_F(RelocateTest, FolderIsAppendedAfterTheChildrenAndStamped)
{
    Load();

    ASSERT_EQ(pack->Relocate(kActing, 1, 2, 410), 0);
    ASSERT_EQ(pack->Relocate(kActing, 1, 420, 400), 0);

    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 410, "FOLDMASTERID"), 2);
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 410, "FOLDLOCORDER"), 3); // after 300 and 420
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 410, "FOLDTWHOID"), kActing);
    EXPECT_EQ(SavedTime("FOLDERS", "FOLDID", 410, "FOLDWHENID"), kNow);
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 400, "FOLDMASTERID"), 420);
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 400, "FOLDLOCORDER"), 1); // an empty folder
    // Its documents go with it: they still name it.
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 600, "DOCFOLDID"), 400);
}

struct RefusedMove
{
    const char* name;
    int kind;
    int target;
    int object;
    int result;
};

std::ostream& operator<<(std::ostream& out, const RefusedMove& move)
{
    return out << move.name;
}

class RefusedRelocateTest : public RelocateTest, public ::testing::WithParamInterface<RefusedMove>
{
};

TEST_P(RefusedRelocateTest, WritesNothing)
{
    Load();
    const auto before = AllTableFiles();

    EXPECT_EQ(pack->Relocate(kActing, GetParam().kind, GetParam().target, GetParam().object),
              GetParam().result);

    EXPECT_EQ(ChangedTables(before), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Relocate, RefusedRelocateTest,
    ::testing::Values(RefusedMove{"IntoItself", 1, 300, 300, TDbpack::kDestinationInSource},
                      RefusedMove{"IntoItsChild", 1, 400, 300, TDbpack::kDestinationInSource},
                      RefusedMove{"IntoItsGrandchild", 1, 410, 300, TDbpack::kDestinationInSource},
                      RefusedMove{"TopIntoAnything", 1, 410, 1, TDbpack::kDestinationInSource},
                      RefusedMove{"IntoALoop", 1, 700, 420, TDbpack::kDestinationInSource},
                      RefusedMove{"LoopIntoItself", 1, 700, 701, TDbpack::kDestinationInSource},
                      RefusedMove{"DocumentIntoFolder100", 2, 100, 500, TDbpack::kNoDocumentsHere},
                      RefusedMove{"DocumentIntoSystemFolder", 2, 2, 500, TDbpack::kNoDocumentsHere},
                      RefusedMove{"MissingTarget", 1, 999, 410, TDbpack::kMissingRecord},
                      RefusedMove{"MissingFolder", 1, 420, 999, TDbpack::kMissingRecord},
                      RefusedMove{"MissingDocument", 2, 420, 999, TDbpack::kMissingRecord},
                      RefusedMove{"DocumentIntoMissingFolder", 2, 999, 500,
                                  TDbpack::kMissingRecord},
                      RefusedMove{"UnknownKind", 3, 420, 410, TDbpack::kMissingRecord}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelocateTest, DocumentMayGoIntoFolder101)
{
    AddFolder(101, 2);
    Load();

    ASSERT_EQ(pack->Relocate(kActing, 2, 101, 500), 0);

    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 500, "DOCFOLDID"), 101);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 500, "DOCLOCORDER"), 1);
}

// ---- attributes and stamps get a new owner ----

class RelocateAttributesTest : public RelocateTest
{
protected:
    void AddAttribute(int id, int master, int masterKind, int page, int order)
    {
        archive.AddRow("ATTRIBUTES", {{"ATRID", id},
                                      {"ATRMASTERID", master},
                                      {"ATRMASTESSNS", masterKind},
                                      {"ATRGRPPAGE", page},
                                      {"ATRPAGEORDR", order},
                                      {"ATRKIND", 5},
                                      {"ATRSTRING", QStringLiteral("value %1").arg(id)},
                                      {"ATRWHOID", 1}});
    }
    void AddStamp(int id, int master, int masterKind, int page, int order)
    {
        archive.AddRow("STAMPATTRS", {{"STATTRID", id},
                                      {"STMASTERID", master},
                                      {"STMASTESSNS", masterKind},
                                      {"STGRPPAGE", page},
                                      {"STPAGEORDR", order},
                                      {"STLABELID", 2201},
                                      {"STSETBYID", 1}});
    }
};

TEST_F(RelocateAttributesTest, AttributeKeepsItsPageAndGoesAfterThatPagesLast)
{
    AddAttribute(801, 500, 2, 2, 5);
    AddAttribute(811, 600, 2, 2, 1);
    AddAttribute(812, 600, 2, 2, 3);
    AddAttribute(813, 600, 2, 2, 2);
    AddAttribute(814, 600, 2, 1, 9);  // another page
    AddAttribute(815, 600, 1, 2, 20); // folder 600's, not document 600's
    Load();

    ASSERT_EQ(pack->RelocateAttributes(kActing, 3, 600, 2, 801), 0);

    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRMASTERID"), 600);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRMASTESSNS"), 2);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRGRPPAGE"), 2);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRPAGEORDR"), 4);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRWHOID"), kActing);
    EXPECT_EQ(SavedTime("ATTRIBUTES", "ATRID", 801, "ATRWHENID"), kNow);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 801, "ATRKIND"), 5);
    const auto rows = Saved("ATTRIBUTES");
    EXPECT_EQ(rows->AsText(rows->FindFirst(rows->RequireField(u"ATRID"), 801),
                           rows->RequireField(u"ATRSTRING")),
              "value 801");
}

TEST_F(RelocateAttributesTest, StampMovesFromADocumentToAFolder)
{
    AddStamp(821, 500, 2, 1, 3);
    AddStamp(822, 420, 1, 1, 6);
    AddStamp(823, 420, 2, 1, 30); // document 420's, had there been one
    Load();

    ASSERT_EQ(pack->RelocateAttributes(kActing, 4, 420, 1, 821), 0);

    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STMASTERID"), 420);
    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STMASTESSNS"), 1);
    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STPAGEORDR"), 7);
    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STSETBYID"), kActing);
    EXPECT_EQ(SavedTime("STAMPATTRS", "STATTRID", 821, "STSETWHEN"), kNow);
    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STLABELID"), 2201);
}

TEST_F(RelocateAttributesTest, MissingOwnerRowOrKindWritesNothing)
{
    AddAttribute(801, 500, 2, 1, 1);
    AddStamp(821, 500, 2, 1, 1);
    Load();
    const auto before = AllTableFiles();
    struct Case
    {
        int kind, target, targetKind, row;
    };
    for (const Case c :
         {Case{3, 999, 2, 801}, Case{3, 999, 1, 801}, Case{3, 420, 3, 801}, Case{3, 600, 2, 999},
          Case{4, 600, 2, 999}, Case{4, 600, 2, 801}, Case{5, 600, 2, 801}}) {
        EXPECT_EQ(pack->RelocateAttributes(kActing, c.kind, c.target, c.targetKind, c.row),
                  TDbpack::kMissingRecord)
            << c.kind << " " << c.target << " " << c.targetKind << " " << c.row;
    }
    EXPECT_EQ(ChangedTables(before), QStringList());
}

// ---- one place up or down among the cached siblings ----

class MoveOnePlaceTest : public MoveFixture
{
protected:
    void SetUp() override
    {
        AddFolder(300, 2);
        AddFolder(310, 300, 5);
        AddFolder(320, 300, 5);
        AddFolder(330, 300, 9);
        AddFolder(399, 2, 4); // another parent
        AddDocument(501, 300, 4);
        AddDocument(502, 300, 4);
        AddDocument(503, 300, 6);
        AddDocument(509, 300, 1, TDbpack::kOldVersionState, 503);
        Load();
        CacheFolder(300, 2, 1);
        CacheFolder(310, 300, 5);
        CacheFolder(320, 300, 5);
        CacheFolder(330, 300, 9);
        CacheFolder(399, 2, 4);
        for (int id : {501, 502, 503})
            CacheDocument(id, id == 503 ? 6 : 4);
        CacheDocument(509, 1, TDbpack::kOldVersionState);
    }

    void CacheFolder(int id, int parent, int order)
    {
        auto& folder = folders.emplace_back(std::make_unique<TFOLDER>());
        folder->FOLDID = id;
        folder->FOLDMASTERID = parent;
        folder->FOLDLOCORDER = order;
    }
    void CacheDocument(int id, int order, int lifeState = 1503)
    {
        auto& document = documents.emplace_back(std::make_unique<TDOCUMENT>());
        document->DOCID = id;
        document->DOCFOLDID = 300;
        document->DOCLOCORDER = order;
        document->DOCLIFESTUS = lifeState;
    }

    std::vector<std::optional<int>> SavedFolderOrders() const
    {
        return {SavedInt("FOLDERS", "FOLDID", 310, "FOLDLOCORDER"),
                SavedInt("FOLDERS", "FOLDID", 320, "FOLDLOCORDER"),
                SavedInt("FOLDERS", "FOLDID", 330, "FOLDLOCORDER")};
    }
    std::vector<int> CachedFolderOrders() const
    {
        return {folders.FindById(310)->FOLDLOCORDER, folders.FindById(320)->FOLDLOCORDER,
                folders.FindById(330)->FOLDLOCORDER};
    }

    TFolderList folders;
    TDocumentList documents;
};

struct OnePlace
{
    const char* name;
    int id;
    int direction;
    std::vector<int> orders; // of 310, 320, 330 (or 501, 502, 503)
    bool written;
};

std::ostream& operator<<(std::ostream& out, const OnePlace& move)
{
    return out << move.name;
}

class MoveFolderTest : public MoveOnePlaceTest, public ::testing::WithParamInterface<OnePlace>
{
};

// Orders 5, 5 and 9 are first renumbered 1, 2, 3 (310 before 320 as they are cached).
TEST_P(MoveFolderTest, SwapsWithTheNeighbourOrWritesNothingAtTheEnds)
{
    const QByteArray before = FileBytes("FOLDERS");

    EXPECT_EQ(pack->MoveFolder(kActing, GetParam().id, GetParam().direction, folders), 0);

    if (GetParam().direction != 0) {
        EXPECT_EQ(CachedFolderOrders(), GetParam().orders);
    }
    if (!GetParam().written) {
        EXPECT_EQ(FileBytes("FOLDERS"), before);
        return;
    }
    const std::vector<std::optional<int>> expected(GetParam().orders.begin(),
                                                   GetParam().orders.end());
    EXPECT_EQ(SavedFolderOrders(), expected);
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", 399, "FOLDLOCORDER"), 4);
    // Nobody is recorded.
    EXPECT_EQ(SavedInt("FOLDERS", "FOLDID", GetParam().id, "FOLDTWHOID"), 1);
    EXPECT_EQ(SavedTime("FOLDERS", "FOLDID", GetParam().id, "FOLDWHENID"), 40000.0);
}

INSTANTIATE_TEST_SUITE_P(Reorder, MoveFolderTest,
                         ::testing::Values(OnePlace{"FirstUp", 310, -1, {1, 2, 3}, false},
                                           OnePlace{"FirstDown", 310, 1, {2, 1, 3}, true},
                                           OnePlace{"MiddleUp", 320, -3, {2, 1, 3}, true},
                                           OnePlace{"MiddleDown", 320, 1, {1, 3, 2}, true},
                                           OnePlace{"LastUp", 330, -1, {1, 3, 2}, true},
                                           OnePlace{"LastDown", 330, 5, {1, 2, 3}, false},
                                           OnePlace{"NoDirection", 320, 0, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveOnePlaceTest, FolderOrParentNotCachedIsAPositiveAnswer)
{
    const auto before = AllTableFiles();
    EXPECT_EQ(pack->MoveFolder(kActing, 999, 1, folders), TDbpack::kNotCached);
    EXPECT_EQ(pack->MoveFolder(kActing, 300, 1, folders), TDbpack::kNotCached); // parent 2
    EXPECT_EQ(TDbpack::kNotCached, 27004);
    EXPECT_EQ(ChangedTables(before), QStringList());
}

TEST_F(MoveOnePlaceTest, OnlyExistingRowsAreWritten)
{
    CacheFolder(340, 300, 10); // cached, but its row is gone

    ASSERT_EQ(pack->MoveFolder(kActing, 330, 1, folders), 0);

    EXPECT_EQ(SavedFolderOrders(), (std::vector<std::optional<int>>{1, 2, 4}));
    EXPECT_FALSE(SavedInt("FOLDERS", "FOLDID", 340, "FOLDLOCORDER").has_value());
    EXPECT_EQ(Saved("FOLDERS")->RowCount(), 5);
}

class MoveDocumentTest : public MoveOnePlaceTest, public ::testing::WithParamInterface<OnePlace>
{
};

// Orders 4, 4 and 6 are renumbered 1, 2, 3; the old version (order 1) takes no part.
TEST_P(MoveDocumentTest, SwapsAmongTheCurrentDocumentsOnly)
{
    const QByteArray before = FileBytes("DOCUMENTS");

    EXPECT_EQ(pack->MoveDocument(kActing, GetParam().id, GetParam().direction, folders, documents),
              0);

    if (!GetParam().written) {
        EXPECT_EQ(FileBytes("DOCUMENTS"), before);
        return;
    }
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 501, "DOCLOCORDER"), GetParam().orders[0]);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 502, "DOCLOCORDER"), GetParam().orders[1]);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 503, "DOCLOCORDER"), GetParam().orders[2]);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 509, "DOCLOCORDER"), 1);
    EXPECT_EQ(documents.FindById(509)->DOCLOCORDER, 1);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", GetParam().id, "DOCWHOID"), 1);
}

INSTANTIATE_TEST_SUITE_P(Reorder, MoveDocumentTest,
                         ::testing::Values(OnePlace{"FirstUp", 501, -1, {}, false},
                                           OnePlace{"FirstDown", 501, 1, {2, 1, 3}, true},
                                           OnePlace{"MiddleDown", 502, 1, {1, 3, 2}, true},
                                           OnePlace{"LastUp", 503, -1, {1, 3, 2}, true},
                                           OnePlace{"LastDown", 503, 1, {}, false},
                                           OnePlace{"OldVersion", 509, -1, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveOnePlaceTest, DocumentOrItsFolderNotCachedIsAPositiveAnswer)
{
    const auto before = AllTableFiles();
    EXPECT_EQ(pack->MoveDocument(kActing, 999, 1, folders, documents), TDbpack::kNotCached);
    TFolderList withoutFolder;
    EXPECT_EQ(pack->MoveDocument(kActing, 501, 1, withoutFolder, documents), TDbpack::kNotCached);
    EXPECT_EQ(ChangedTables(before), QStringList());
}

TEST_F(MoveOnePlaceTest, SessionListsServeTheShortForms)
{
    EXPECT_EQ(pack->MoveFolder(kActing, 310, 1), TDbpack::kNotCached);
    EXPECT_EQ(pack->MoveDocument(kActing, 501, 1), TDbpack::kNotCached);

    pack->SessionFolders = &folders;
    pack->SessionDocuments = &documents;
    ASSERT_EQ(pack->MoveFolder(kActing, 310, 1), 0);
    ASSERT_EQ(pack->MoveDocument(kActing, 503, -1), 0);

    EXPECT_EQ(SavedFolderOrders(), (std::vector<std::optional<int>>{2, 1, 3}));
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 503, "DOCLOCORDER"), 2);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", 502, "DOCLOCORDER"), 3);
}

} // namespace
