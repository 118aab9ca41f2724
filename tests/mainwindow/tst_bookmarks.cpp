#include "mainwindowfixture.h"

#include "platform/ui/twopicturetree.h"

#include <QMenu>

namespace {

const QStringList kContracts2024Path{"Main library", "NORDA", "Contracts", "2024"};

} // namespace

TEST(BookmarkPictureTest, FolderPicturesByLifeStateIdAndDrawer)
{
    struct Case
    {
        int Id;
        int LifeState;
        bool Drawer;
        int Image;
    };
    const Case cases[] = {
        {1, 1500, false, 0},   {2, 1500, false, 4},  {3, 1500, false, 3},    {7, 1500, false, -1},
        {11, 1501, false, 1},  {150, 1502, true, 2}, {500, 1503, true, 5},   {500, 1505, false, 8},
        {500, 1513, true, 5},  {500, 1504, true, 7}, {500, 1506, false, 11}, {500, 1511, true, 10},
        {500, 1521, false, 9}, {500, 1523, true, 9}, {500, 1546, true, -1},
    };
    for (const Case& c : cases) {
        TFOLDER folder;
        folder.FOLDID = c.Id;
        folder.FOLDLIFESTTUS = c.LifeState;
        EXPECT_EQ(FolderBookmarkImage(folder, c.Drawer), c.Image) << c.Id << "/" << c.LifeState;
    }
    const std::pair<int, int> documents[] = {{1503, 12}, {1505, 12}, {1507, 12}, {1514, 12},
                                             {1504, 15}, {1506, 15}, {1512, 14}, {1522, 13},
                                             {1546, -1}, {1500, -1}};
    for (const auto& [lifeState, image] : documents) {
        TDOCUMENT document;
        document.DOCLIFESTUS = lifeState;
        EXPECT_EQ(DocumentBookmarkImage(document), image) << lifeState;
    }
}

TEST(BookmarkPictureTest, OnlyTheFirst256EntriesOpen)
{
    EXPECT_TRUE(BookmarkIndexOpens(0, 1));
    EXPECT_TRUE(BookmarkIndexOpens(255, 300));
    EXPECT_FALSE(BookmarkIndexOpens(256, 300));
    EXPECT_FALSE(BookmarkIndexOpens(1, 1));
    EXPECT_FALSE(BookmarkIndexOpens(-1, 5));
}

class BookmarkTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        LogOnAnnaAndShowTree();
        TFOLDER* folder = OpenFolderPath(kContracts2024Path);
        ASSERT_NE(folder, nullptr);
        folderId = folder->FOLDID;
        contractId = CachedDocument("Supply contract", folderId)->DOCID;
        Window->ShowFolderTree();
        ASSERT_TRUE(ClickFolder(folderId));
    }

    // Opens the Bookmarks menu and returns the entries of "Go to...".
    QList<QAction*> GoToEntries()
    {
        Q_EMIT Child<QMenu>("mnuBook")->aboutToShow();
        return Child<QMenu>("mnuGoto")->actions();
    }

    void AddFolderAndContractBookmarks()
    {
        Enter(Tree("trvFolders"));
        Child<QAction>("mniAddBook")->trigger();
        Enter(Tree("lvwDocs"));
        SelectDocuments({contractId});
        Child<QAction>("mniAddBook")->trigger();
    }

    int folderId = -1;
    int contractId = -1;
};

TEST_F(BookmarkTest, AddsTheCurrentFolderAndDocumentOnce)
{
    AddFolderAndContractBookmarks();
    Child<QAction>("mniAddBook")->trigger(); // the same document again
    ASSERT_EQ(Cache->Bookmarks.size(), 2u);
    EXPECT_EQ(Cache->Bookmarks[0].Text, "2024");
    EXPECT_EQ(Cache->Bookmarks[0].Record, (RecordRef{RecordKind::Folder, folderId}));
    EXPECT_EQ(Cache->Bookmarks[1].Text, "Supply contract");
    EXPECT_EQ(Cache->Bookmarks[1].Record, (RecordRef{RecordKind::Document, contractId}));

    // The version list names no current object of its own.
    Enter(Tree("lvwVersions"));
    Cache->CurrentDocument.InitDocument();
    Child<QAction>("mniAddBook")->trigger();
    EXPECT_EQ(Cache->Bookmarks.size(), 2u);
}

TEST_F(BookmarkTest, GoToMenuListsEveryBookmarkAndClearEmptiesIt)
{
    EXPECT_TRUE(GoToEntries().isEmpty());
    EXPECT_FALSE(Child<QMenu>("mnuGoto")->isEnabled());

    AddFolderAndContractBookmarks();
    const QList<QAction*> entries = GoToEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(Child<QMenu>("mnuGoto")->isEnabled());
    EXPECT_EQ(entries[0]->objectName(), "mniBook0");
    EXPECT_EQ(entries[0]->text(), "2024");
    EXPECT_EQ(entries[0]->property("tag").toInt(), 0);
    EXPECT_EQ(entries[1]->objectName(), "mniBook1");
    EXPECT_EQ(entries[1]->text(), "Supply contract");
    EXPECT_FALSE(entries[1]->icon().isNull()); // an open document: picture 12
    EXPECT_EQ(GoToEntries().size(), 2);        // rebuilt, not appended

    Child<QAction>("mniClrBooks")->trigger();
    EXPECT_TRUE(Cache->Bookmarks.empty());
    EXPECT_TRUE(GoToEntries().isEmpty());
}

TEST_F(BookmarkTest, FollowingABookmarkSurvivesACacheReload)
{
    AddFolderAndContractBookmarks();
    // Somewhere else, with the caches read afresh.
    ASSERT_TRUE(ClickFolder(OpenFolderPath({"Main library", "NORDA", "Projects"})->FOLDID));
    Cache->LoadRootFolders();
    Cache->LoadFolderChildren(folderId);

    GoToEntries()[1]->trigger();
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusDocumentList);
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(tree->currentItem()).Id, folderId);
    QList<QTreeWidgetItem*> selected = Tree("lvwDocs")->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(selected.front()).Id, contractId);

    GoToEntries()[0]->trigger();
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, -1);
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusFolderTree);
    EXPECT_EQ(Window->DetailPaneCaptionText(), "Folder \"2024\"");
}

TEST_F(BookmarkTest, BookmarkOfAGoneDocumentIsDroppedAndTheSelectionStays)
{
    AddFolderAndContractBookmarks();
    const QList<QAction*> entries = GoToEntries();
    Cache->DocumentCache.EraseIf([&](const auto& d) { return d->DOCID == contractId; });

    entries[1]->trigger();
    ASSERT_EQ(Cache->Bookmarks.size(), 1u);
    EXPECT_EQ(Cache->Bookmarks[0].Record.Kind, RecordKind::Folder);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
}

TEST_F(BookmarkTest, EntriesBeyondThe256thAreListedButDoNothing)
{
    const int projectsId = OpenFolderPath({"Main library", "NORDA", "Projects"})->FOLDID;
    for (int i = 0; i < 300; ++i) {
        const int id = i % 2 == 0 ? folderId : projectsId;
        Cache->Bookmarks.push_back({QString::number(i), {RecordKind::Folder, id}});
    }
    const QList<QAction*> entries = GoToEntries();
    ASSERT_EQ(entries.size(), 300);

    entries[257]->trigger(); // the 258th: Projects, but past the limit
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    entries[255]->trigger(); // the 256th: Projects
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, projectsId);
    entries[299]->trigger();
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, projectsId);
    EXPECT_EQ(Cache->Bookmarks.size(), 300u);
}

TEST_F(BookmarkTest, NothingHappensWhileBusy)
{
    AddFolderAndContractBookmarks();
    const QList<QAction*> entries = GoToEntries();
    Cache->Busy = true;
    entries[0]->trigger();
    Child<QAction>("mniClrBooks")->trigger();
    Cache->Busy = false;
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
    EXPECT_EQ(Cache->Bookmarks.size(), 2u);
}
