#include "fillersfixture.h"

#include "platform/ui/imagelist.h"

#include <QImage>
#include <QPixmap>

namespace {

bool ShowsAnything(const QPixmap& pictures)
{
    const QImage image = pictures.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Folder 1 holds library 12 and a drawer (folder 20, which carries owner group 5) with a
// folder inside it (21).
class FolderLookTest : public CacheFixture
{
protected:
    FolderLookTest()
    {
        AddFolder(1, 0, 1, "Root", 1500);
        AddFolder(20, 1, 2, "Drawer", 1503, 40);
        AddFolder(21, 20, 1, "Inner", 1503, 41);
    }

    TOWNERS& drawerGroup = AddOwner(5, 20, 0);
};

struct FolderCase
{
    int lifeState;
    int drawerPicture; // WRGDA of the group on folder 20
    int drawerState;   // state index of folder 20 (the drawer)
    int innerState;    // state index of folder 21 (inside the drawer)
    int image;         // image index of both: -1 or their FOLDSUCSORID
};

class FolderStateTable : public FolderLookTest, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(FolderStateTable, StateAndImageFollowLifeStateAndDrawerPicture)
{
    const FolderCase c = GetParam();
    drawerGroup.WRGDA = c.drawerPicture;
    for (const auto& folder : folders)
        folder->FOLDLIFESTTUS = c.lifeState;

    const NodeLook drawer = FolderNodeLook(*folders.FindById(20), Sources(), TreeKinds::Folders);
    const NodeLook inner = FolderNodeLook(*folders.FindById(21), Sources(), TreeKinds::Folders);

    EXPECT_EQ(drawer, (NodeLook{"Drawer", c.drawerState, c.image < 0 ? -1 : 40}));
    EXPECT_EQ(inner, (NodeLook{"Inner", c.innerState, c.image < 0 ? -1 : 41}));
}

INSTANTIATE_TEST_SUITE_P(
    LifeStates, FolderStateTable,
    ::testing::Values(FolderCase{1500, 0, 1, 1, -1},  // library
                      FolderCase{1501, 0, 1, 1, -1},  // library
                      FolderCase{1502, 3, 3, 3, -1},  // domain
                      FolderCase{1503, 0, 4, 8, 1},   // drawer pictures 0..3
                      FolderCase{1504, 1, 5, 9, 1},   //
                      FolderCase{1505, 2, 6, 10, 1},  //
                      FolderCase{1507, 3, 7, 11, 1},  //
                      FolderCase{1503, 6, 6, 10, 1},  // 6 counts as picture 2
                      FolderCase{1503, -1, 3, 7, 1},  // the remainder keeps its sign
                      FolderCase{1521, 0, 16, 16, 1}, // template life state
                      FolderCase{1508, 0, -1, -1, 1}, FolderCase{1546, 0, -1, -1, 1}));

TEST_F(FolderLookTest, AGroupThatIsNotCachedCountsAsPictureZero)
{
    owners.clear();
    // The walk ends at the root's group 1, which is not cached: no drawer, picture 0.
    EXPECT_EQ(FolderNodeLook(*folders.FindById(20), Sources(), TreeKinds::Folders).StateIndex, 8);
}

TEST_F(FolderLookTest, TreesOfOtherKindsSetNoPictures)
{
    EXPECT_EQ(FolderNodeLook(*folders.FindById(20), Sources(), 7), (NodeLook{"Drawer", -1, -1}));
    EXPECT_EQ(FolderRootLook(*folders.FindById(1), TreeKinds::Folders).StateIndex, 0);
    EXPECT_EQ(FolderRootLook(*folders.FindById(1), TreeKinds::SystemFolders).StateIndex, 3);
}

TEST_F(FolderLookTest, DocumentNodesTakeTheFoldersDrawerPictureAndTheTemplatesImage)
{
    TDOCUMENT& document = AddDocument(300, 21, 1, "Doc");
    AddDocument(templateDocuments, 300, 9, 1, "Template").DOCSUCSORID = 77;
    struct Case
    {
        int lifeState, drawerNumber, state;
    } cases[] = {{1503, 0, 12}, {1505, 2, 14}, {1507, 3, 15},
                 {1522, 2, 16}, {1508, 0, -1}, {1521, 0, -1}};
    for (const Case& c : cases) {
        document.DOCLIFESTUS = c.lifeState;
        EXPECT_EQ(DocumentNodeLook(document, c.drawerNumber, templateDocuments),
                  (NodeLook{"Doc", c.state, 77}))
            << c.lifeState;
    }
    templateDocuments.clear();
    EXPECT_EQ(DocumentNodeLook(document, 0, templateDocuments).ImageIndex, -1);
}

TEST_F(FolderLookTest, LibraryTreesLeaveOutSystemFoldersAndEverythingBelowDomains)
{
    struct Case
    {
        int id, lifeState;
        bool shown;
    } cases[] = {{12, 1500, true}, {30, 1502, true},  {5, 1500, false},
                 {2, 1502, false}, {10, 1501, false}, {31, 1503, false}};
    for (const Case& c : cases) {
        TFOLDER folder;
        folder.FOLDID = c.id;
        folder.FOLDLIFESTTUS = c.lifeState;
        EXPECT_EQ(TreeShowsFolder(folder, TreeKinds::Libraries), c.shown) << c.id;
        EXPECT_TRUE(TreeShowsFolder(folder, TreeKinds::Folders)) << c.id;
    }
}

// ---- the tree itself ----

class FolderTreeTest : public ViewFixture
{
protected:
    FolderTreeTest()
    {
        AddFolder(1, 0, 1, "Root", 1500);
        AddFolder(3, 1, 1, "System", 1502);
        AddFolder(12, 1, 3, "Library", 1500);
        AddFolder(30, 12, 2, "B", 1503);
        AddFolder(31, 12, 1, "A", 1503);
        AddFolder(32, 31, 1, "A1", 1503);
        AddDocument(500, 31, 2, "doc-2");
        AddDocument(501, 31, 1, "doc-1");
        AddDocument(502, 31, 3, "system", 1500);
        AddDocument(503, 31, 4, "old", 1546);
    }

    QTreeWidgetItem* Fill(int treeKind, int selectType, int wantedId)
    {
        return lvwSubs.FillFolderTree(tree, Sources(), selectType, fillingFlag, wantedId, treeKind);
    }

    int fillingFlag = -5;
};

TEST_F(FolderTreeTest, ShowsFoldersInOrderAndSelectsAndExpandsTheWantedOne)
{
    QTreeWidgetItem* selected = Fill(TreeKinds::Folders, 1, 31);

    EXPECT_EQ(Outline(),
              (QStringList{"Root", "  System", "  Library", "    A", "      A1", "    B"}));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Folder, 31}));
    EXPECT_EQ(tree.currentItem(), selected);
    EXPECT_TRUE(selected->isExpanded());
    EXPECT_FALSE(selected->child(0)->isExpanded()); // one level only
    EXPECT_EQ(fillingFlag, 0);
}

TEST_F(FolderTreeTest, RefillingReplacesTheNodesAndAnUnknownIdSelectsNothing)
{
    Fill(TreeKinds::Folders, 1, 31);
    EXPECT_EQ(Fill(TreeKinds::Folders, 1, 999), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
}

TEST_F(FolderTreeTest, FoldersAndDocumentsTreeListsLiveDocumentsAfterTheSubfolders)
{
    QTreeWidgetItem* selected = Fill(TreeKinds::FoldersAndDocuments, 2, 500);

    EXPECT_EQ(Outline(), (QStringList{"Root", "  System", "  Library", "    A", "      A1",
                                      "      doc-1", "      doc-2", "    B"}));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Document, 500}));
    // Documents are never selected by a folder id, nor folders by a document id.
    EXPECT_EQ(Fill(TreeKinds::FoldersAndDocuments, 1, 500), nullptr);
    EXPECT_EQ(Fill(TreeKinds::FoldersAndDocuments, 2, 31), nullptr);
}

TEST_F(FolderTreeTest, LibraryTreeLeavesOutSystemFoldersAndDrawers)
{
    Fill(TreeKinds::Libraries, 1, -1);
    EXPECT_EQ(Outline(), (QStringList{"Root", "  Library"}));
}

TEST_F(FolderTreeTest, SystemTreeStartsAtFolder101AndSelectsItForWantedIdMinusOne)
{
    AddFolder(101, 100, 1, "Plans", 1500);
    AddFolder(110, 101, 1, "Plan A", 1500);

    QTreeWidgetItem* selected = Fill(TreeKinds::SystemFolders, 1, -1);

    EXPECT_EQ(Outline(), (QStringList{"Plans", "  Plan A"}));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), "Plans");
    EXPECT_EQ(vardomel::TwoPictureTree::StateIndex(selected), 3);
}

TEST_F(FolderTreeTest, MissingRootGivesAnEmptyTree)
{
    folders.clear();
    EXPECT_EQ(Fill(TreeKinds::Folders, 1, 1), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(fillingFlag, 0);
}

TEST_F(FolderTreeTest, ParentCyclesEndTheFill)
{
    // The root names a folder of its own subtree as parent, and another folder is its own
    // parent below the root's child.
    folders.FindById(1)->FOLDMASTERID = 32;
    AddFolder(40, 40, 1, "Self");
    folders.FindById(40)->FOLDMASTERID = 40;
    TFOLDER& loop = AddFolder(41, 3, 1, "Loop");
    AddFolder(42, 41, 1, "Back");
    loop.FOLDMASTERID = 42; // 41 -> 42 -> 41, and 41 is not reachable from the root any more
    AddFolder(43, 3, 2, "Twice");
    AddFolder(43, 3, 3, "Twice"); // the same id twice in the cache

    Fill(TreeKinds::FoldersAndDocuments, 1, 1);

    EXPECT_EQ(Outline(), (QStringList{"Root", "  System", "    Twice", "  Library", "    A",
                                      "      A1", "      doc-1", "      doc-2", "    B"}));
}

TEST_F(FolderTreeTest, AnImageIndexOutsideTheImageListShowsNoPicture)
{
    vardomel::ImageList images(QStringLiteral("items"), QSize(16, 16));
    for (int i = 0; i < 3; ++i) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        images.Add(picture);
    }
    tree.SetImages(&images);
    folders.FindById(30)->FOLDSUCSORID = 2;    // inside the list
    folders.FindById(31)->FOLDSUCSORID = 5000; // outside it

    Fill(TreeKinds::Folders, 1, -1);

    const QTreeWidgetItem* inside =
        TLvwSubs::FindListItem(&tree, RecordRef{RecordKind::Folder, 30});
    const QTreeWidgetItem* outside =
        TLvwSubs::FindListItem(&tree, RecordRef{RecordKind::Folder, 31});
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(outside), 5000);
    EXPECT_TRUE(ShowsAnything(tree.PicturesOf(inside, false)));
    EXPECT_FALSE(ShowsAnything(tree.PicturesOf(outside, false)));
}

} // namespace
