#include "fillersfixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>

#include <limits>

namespace {

using vardomel::EncodeDateTime;

// ---- rows ----

class DocumentRowTest : public CacheFixture
{
protected:
    DocumentRowTest()
    {
        document.DOCID = 500;
        document.DOCLOCORDER = 7;
        document.DOCCODELOCAL = "Contract";
        document.BodyExtension = ".pdf";
        document.BodySize = 5'000'000'000; // sizes above 2 GiB show in full
        document.DOCWHENID = EncodeDateTime(2024, 3, 5, 14, 30, 0);
        document.DOCWHOID = 9;
        document.DOCSUCSORID = 42;
        document.DOCLIFESTUS = 1504;
    }

    TDOCUMENT document;
};

TEST_F(DocumentRowTest, CellsPerListKind)
{
    const QString when = DateTimeText(document.DOCWHENID);
    ASSERT_FALSE(when.isEmpty());
    EXPECT_EQ(DocumentRowLook(document, 1, employees),
              (RowLook{"  7", {"Contract", ".pdf", "5000000000", when}, 13, 42}));
    EXPECT_EQ(DocumentRowLook(document, 15, employees).Cells,
              (QStringList{"Contract", ".pdf", "5000000000", when}));
    EXPECT_EQ(DocumentRowLook(document, 51, employees),
              (RowLook{"Contract", {".pdf", "5000000000", when}, 13, 42}));
    EXPECT_EQ(DocumentRowLook(document, 46, employees).Cells,
              (QStringList{".pdf", "5000000000", "??", when}));
    AddEmployee(9, "jdoe", "john", 1, 1302);
    EXPECT_EQ(DocumentRowLook(document, 46, employees).Cells,
              (QStringList{".pdf", "5000000000", "jdoe", when}));
}

TEST_F(DocumentRowTest, OrderNumbersAreRightAlignedInThreeCharacters)
{
    for (auto [order, text] : {std::pair{7, "  7"},
                               {0, "  0"},
                               {42, " 42"},
                               {100, "100"},
                               {1234, "1234"},
                               {-5, " -5"},
                               {-42, "-42"},
                               {std::numeric_limits<int>::min(), "-2147483648"}}) {
        document.DOCLOCORDER = order;
        EXPECT_EQ(DocumentRowLook(document, 1, employees).Caption, text);
    }
}

TEST_F(DocumentRowTest, PlanRowsShowUsersQuotaAndMonthlyRate)
{
    document.DOCSUCSORID = 25;
    document.DOCEXTNID = 500;
    document.DOCNAMELOCAL = "12";
    EXPECT_EQ(DocumentRowLook(document, 41, employees).Cells,
              (QStringList{"25", "500 M", "$12.00"}));
    EXPECT_EQ(DocumentRowLook(document, 41, employees).Caption, "Contract");
    EXPECT_EQ(PlanRateText("abc"), "$0.00");
    EXPECT_EQ(PlanRateText(""), "$0.00");
    EXPECT_EQ(PlanRateText("12.5"), "$0.00");
}

TEST_F(DocumentRowTest, StatePictureByLifeState)
{
    struct Case
    {
        int lifeState;
        const char* thumbExtension;
        qint64 thumbSize;
        int state;
    } cases[] = {{1503, ".jpg", 10, 3}, {1503, "  ", 10, -1}, {1503, ".jpg", 0, -1},
                 {1507, ".png", 1, 3},  {1504, "", 0, 13},    {1505, "", 0, 14},
                 {1506, "", 0, 12},     {1546, "", 0, 12},    {1522, "", 0, -1},
                 {1500, "", 0, -1}};
    for (const Case& c : cases) {
        document.DOCLIFESTUS = c.lifeState;
        document.ThumbExtension = c.thumbExtension;
        document.ThumbSize = c.thumbSize;
        EXPECT_EQ(DocumentRowLook(document, 1, employees).StateIndex, c.state) << c.lifeState;
    }
}

TEST(DocumentRowFilter, KeepsTheRowsOfEachListKind)
{
    struct Case
    {
        int listKind, lifeState, kind, successor;
        bool kept;
    } cases[] = {
        {1, 1503, 401, 0, true},    {1, 1500, 401, 0, false},    {1, 1546, 401, 0, false},
        {51, 1500, 401, 0, false},  {2, 1546, 401, 0, true},     {11, 1503, 401, 0, true},
        {11, 1503, 411, 0, true},   {11, 1503, 415, 0, false},   {15, 1503, 415, 0, true},
        {15, 1546, 415, 0, false},  {20, 1503, 420, 77, true},   {20, 1503, 420, 78, false},
        {41, 1500, 301, 0, true},   {41, 1503, 301, 0, false},   {41, 1500, 302, 0, false},
        {46, 1546, 401, 600, true}, {46, 1546, 401, 601, false}, {46, 1503, 401, 600, false},
    };
    for (const Case& c : cases) {
        TDOCUMENT document;
        document.DOCLIFESTUS = c.lifeState;
        document.DOCKINDID = c.kind;
        document.DOCSUCSORID = c.successor;
        EXPECT_EQ(DocumentRowKept(document, c.listKind, 77, 600), c.kept)
            << "kind " << c.listKind << " life " << c.lifeState << " doc kind " << c.kind;
    }
    TDOCUMENT orphanVersion;
    orphanVersion.DOCLIFESTUS = 1546;
    orphanVersion.DOCSUCSORID = -1;
    EXPECT_FALSE(DocumentRowKept(orphanVersion, 46, 77, -1)); // no document, no versions
}

// ---- the list ----

class DocumentListTest : public ViewFixture
{
protected:
    DocumentListTest()
    {
        AddFolder(31, 12, 1, "Contracts");
        AddDocument(500, 31, 2, "second");
        AddDocument(501, 31, 1, "first");
        AddDocument(502, 31, 3, "system", 1500);
        AddDocument(503, 31, 4, "v1", 1546).DOCSUCSORID = 500;
        AddDocument(504, 31, 5, "v2", 1546).DOCSUCSORID = 500;
        AddDocument(505, 31, 6, "v-other", 1546).DOCSUCSORID = 501;
        AddDocument(600, 32, 1, "elsewhere");
    }

    QTreeWidgetItem* Fill(int listKind, int folderId, int selectId)
    {
        return lvwSubs.FillDocumentList(&tree, &caption, Sources(), listKind, folderId, selectId);
    }

    QStringList Captions() const
    {
        QStringList texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            texts << tree.topLevelItem(i)->text(0);
        return texts;
    }

    QLabel caption;
};

TEST_F(DocumentListTest, FolderContentsLeaveOutSystemDocumentsAndOldVersions)
{
    QTreeWidgetItem* selected = Fill(1, 31, 500);

    EXPECT_EQ(Captions(), (QStringList{"  1", "  2"}));
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"#", "Name", "Type    .", "Size", "Date"}));
    EXPECT_EQ(caption.text(), "\"Contracts\"");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Document, 500}));
    EXPECT_EQ(selected->text(1), "second");
}

// Reading a folder again lists the same rows again: the list keeps its rows, and where it
// was scrolled, but its selection starts afresh as after a refill. Any change refills it.
TEST_F(DocumentListTest, TheSameRowsAgainLeaveTheListAsItIs)
{
    for (int id = 700; id < 760; ++id)
        AddDocument(id, 31, id, "more");
    tree.resize(300, 120);
    tree.show();
    Fill(1, 31, -1);
    const QList<QTreeWidgetItem*> before = [&] {
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            items << tree.topLevelItem(i);
        return items;
    }();
    before[3]->setSelected(true);
    before[4]->setSelected(true);
    tree.setCurrentItem(before[4], 0, QItemSelectionModel::NoUpdate);
    tree.scrollToItem(before.back());
    QCoreApplication::processEvents();
    const int scrolled = tree.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QTreeWidgetItem* selected = Fill(1, 31, 500);
    ASSERT_EQ(tree.topLevelItemCount(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(tree.topLevelItem(i), before[i]) << i;
    EXPECT_EQ(tree.verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    EXPECT_EQ(tree.currentItem(), nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Document, 500}));
    EXPECT_EQ(caption.text(), "\"Contracts\"");

    // A changed text, a changed picture alone, another list kind: each refills the list.
    documents.FindById(701)->DOCCODELOCAL = "renamed";
    Fill(1, 31, -1);
    ASSERT_EQ(tree.topLevelItemCount(), before.size());
    EXPECT_NE(tree.topLevelItem(0), before[0]) << "a refill makes new rows";
    EXPECT_EQ(tree.FindItem({static_cast<int>(RecordKind::Document), 701})->text(1), "renamed");

    QTreeWidgetItem* first = tree.topLevelItem(0);
    TDOCUMENT& firstDocument = *documents.FindById(RecordOf(first).Id);
    firstDocument.ThumbExtension = ".jpg";
    firstDocument.ThumbSize = 10;
    Fill(1, 31, -1);
    EXPECT_NE(tree.topLevelItem(0), first);
    EXPECT_EQ(vardomel::TwoPictureTree::StateIndex(tree.topLevelItem(0)), 3);

    first = tree.topLevelItem(0);
    const QStringList captions = HeaderCaptions(tree);
    Fill(2, 31, -1);
    EXPECT_NE(HeaderCaptions(tree), captions);
    EXPECT_NE(tree.topLevelItem(0), first);
}

// Rows follow the folder view's order keys, which sort as texts: a negative order comes
// first, and six digits before five. The cache order must not matter.
TEST_F(DocumentListTest, RowsFollowTheOrderKeysWhateverTheCacheOrder)
{
    const QStringList inKeyOrder{" -1", " -2", "  5", "100000", "99999"};
    const std::vector<std::vector<int>> cacheOrders = {
        {-2, -1, 5, 99999, 100000}, // by number
        {-1, -2, 5, 100000, 99999}, // by key already
        {5, 99999, -1, 100000, -2},
    };
    for (const std::vector<int>& orders : cacheOrders) {
        documents.clear();
        int id = 700;
        for (const int order : orders)
            AddDocument(id++, 31, order, "d");
        Fill(1, 31, -1);
        EXPECT_EQ(Captions(), inKeyOrder) << orders.front() << " " << orders.back();
    }
}

// A long list's rows are made on several threads: each row still shows its own document,
// in order, with the author of its version.
TEST_F(DocumentListTest, ALongListShowsEveryDocumentInItsRow)
{
    constexpr int kCount = 5000;
    AddEmployee(9, "ann", "ann", 1, 1);
    documents.clear();
    for (int i = kCount; i >= 1; --i) { // the cache holds them against the view's order
        TDOCUMENT& version = AddDocument(10'000 + i, 31, i, "v", 1546);
        version.DOCSUCSORID = 500;
        version.DOCWHOID = i % 2 == 0 ? 9 : 8; // 8 is nobody
        version.BodySize = i;
    }
    AddDocument(500, 31, 0, "current");
    const QTreeWidgetItem* selected =
        lvwSubs.FillDocumentList(&tree, &caption, Sources(), 46, 31, 500);
    EXPECT_EQ(selected, nullptr); // the current document is no version
    ASSERT_EQ(tree.topLevelItemCount(), kCount);
    for (int row = 0; row < kCount; ++row) {
        const QTreeWidgetItem* item = tree.topLevelItem(row);
        const int order = row + 1;
        ASSERT_EQ(RecordOf(item), (RecordRef{RecordKind::Document, 10'000 + order})) << row;
        ASSERT_EQ(item->text(2), QString::number(order)) << row;
        ASSERT_EQ(item->text(3), order % 2 == 0 ? "ann" : "??") << row;
        // A row is chosen like any other, and the view never asks it for children.
        ASSERT_EQ(item->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEnabled),
                  Qt::ItemIsSelectable | Qt::ItemIsEnabled)
            << row;
        ASSERT_TRUE(item->flags() & Qt::ItemNeverHasChildren) << row;
    }
}

TEST_F(DocumentListTest, VersionListShowsOnlyTheVersionsOfTheGivenDocument)
{
    Fill(46, 31, 500);
    EXPECT_EQ(Captions(), (QStringList{"  4", "  5"}));
    Fill(46, 31, -1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(DocumentListTest, MissingFolderLeavesTheListAndCaptionEmpty)
{
    Fill(1, 31, -1);
    EXPECT_EQ(Fill(1, 999, 500), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(caption.text().isEmpty());
}

TEST_F(DocumentListTest, PlanListReadsFolder100OfTheSystemDocuments)
{
    AddDocument(systemDocuments, 700, 100, 2, "Gold", 1500).DOCKINDID = 301;
    AddDocument(systemDocuments, 701, 100, 1, "Profile", 1500).DOCKINDID = 302;
    AddDocument(systemDocuments, 702, 100, 1, "Silver", 1500).DOCKINDID = 301;

    Fill(41, -1, -1); // folder 100 need not be cached

    EXPECT_EQ(Captions(), (QStringList{"Silver", "Gold"}));
    EXPECT_TRUE(caption.text().isEmpty());
    EXPECT_EQ(tree.headerItem()->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(DocumentListTest, ClassListsNeedTheCurrentDocumentAndHaveNoColumns)
{
    tree.setColumnCount(3);
    AddDocument(510, 31, 7, "annex").DOCKINDID = 420;
    documents.FindById(510)->DOCSUCSORID = 500;

    currentDocument.DOCID = 999; // not cached
    Fill(20, 31, -1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    currentDocument.DOCID = 500;
    Fill(20, 31, -1);
    EXPECT_EQ(Captions(), (QStringList{"  7"}));
    EXPECT_EQ(tree.columnCount(), 0);
}

TEST_F(DocumentListTest, FindListItemFindsTheRowOfAReloadedRecord)
{
    Fill(1, 31, -1);
    // The cache reloads: every record is replaced by a new one with the same id.
    documents.clear();
    AddDocument(501, 31, 1, "first (reloaded)");
    AddDocument(700, 31, 9, "new");
    AddStamp(501, 31, 1, 1, 0);

    QTreeWidgetItem* item = TLvwSubs::FindListItem(&tree, *documents.FindById(501));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(1), "first");
    EXPECT_EQ(FindDocumentById(documents, RecordOf(item).Id)->DOCCODELOCAL.str(),
              "first (reloaded)");
    EXPECT_EQ(TLvwSubs::FindListItem(&tree, *documents.FindById(700)), nullptr);
    // Same id, other record classes: no match, and kinds without items are never sought.
    EXPECT_EQ(TLvwSubs::FindListItem(&tree, *stamps.FindById(501)), nullptr);
    EXPECT_EQ(TLvwSubs::FindListItem(&tree, RecordRef{RecordKind::Employee, 501}), nullptr);
    EXPECT_EQ(TLvwSubs::FindListItem(nullptr, *documents.FindById(501)), nullptr);
}

TEST_F(DocumentListTest, OpenedDocumentsShowCodeAndFileName)
{
    const TDisplayStrings opened{{"/tmp/work/first.pdf", {RecordKind::Document, 501}},
                                 {"/tmp/work/gone.doc", {RecordKind::Document, 888}},
                                 {"not a document", {RecordKind::Folder, 31}}};

    QTreeWidgetItem* selected = lvwSubs.FillOpenedDocuments(&tree, Sources(), opened, 888);

    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Document", "File name"}));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"first", "/tmp/work/first.pdf"}));
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)), (QStringList{"", "/tmp/work/gone.doc"}));
    EXPECT_EQ(selected, tree.topLevelItem(1));
}

} // namespace
