/*
 * Checks how the main window navigates. It starts with the plain functions that build pane
 * captions and pane highlighting, then moves to a logged-on window. There, folder clicks, focus
 * moves and document selection drive the cache's current folder, current document, focus context
 * and active pane. The window tests use fixture helpers to log on, open a folder path, click a
 * folder, enter a widget and select documents. Each window test logs on before any of these.
 * Highlighting is read back through panel margins and background colours, using the two helpers at
 * the top.
 */
#include "mainwindowfixture.h"

#include "platform/ui/twopicturetree.h"

#include <QLayout>
#include <QTabWidget>
#include <QTest>

namespace {

// Folder names from the root down, given to OpenFolderPath to reach the Contracts drawer and its
// 2024 subfolder.
const QStringList kContractsPath{"Main library", "NORDA", "Contracts"};
const QStringList kContracts2024Path{"Main library", "NORDA", "Contracts", "2024"};

// Left content margin of the panel's layout; the tests expect 3 or 5, the two margin values that
// PaneHighlight carries.
int MarginOf(QWidget* panel)
{
    return panel->layout()->contentsMargins().left();
}

// Background role of the panel's palette, compared with kTeal, kNavy or the outer panel's colour.
QColor ColourOf(QWidget* panel)
{
    return panel->palette().color(QPalette::Window);
}

} // namespace

// ---- captions and highlighting, as plain functions ----

TEST(PaneCaptionTest, KindWordFollowsLifeStateThenOwnerGroup)
{
    TFolderList folders;
    TOwnerList owners;
    const auto folder = [](int id, int parent, int lifeState) {
        TFOLDER f;
        f.FOLDID = id;
        f.FOLDMASTERID = parent;
        f.FOLDLIFESTTUS = lifeState;
        return f;
    };
    for (const TFOLDER& f :
         {folder(1, -1, 1500), folder(2, 1, 1500), folder(11, 1, 1501), folder(150, 11, 1502),
          folder(500, 150, 1503), folder(600, 500, 1503)}) {
        // TFolderList owns its entries through unique pointers, so each listed value is copied
        // onto the heap.
        auto copy = std::make_unique<TFOLDER>(f);
        folders.push_back(std::move(copy));
    }
    // Owner group whose WRMASTER is folder 500; 600 has no such group.
    auto group = std::make_unique<TOWNERS>();
    group->WRID = 77;
    group->WRMASTER = 500;
    owners.push_back(std::move(group));

    struct Case
    {
        int Id;
        const char* Word;
    };
    // Folders 1 and 2 share life state 1500 but only 1 has no parent, giving DataBank against
    // System; 500 and 600 share 1503, and only 500 heads an owner group, so it is Drawer and 600
    // Folder. Each word ends with a space for the name that follows.
    for (const Case& c : {Case{1, "DataBank "}, Case{2, "System "}, Case{11, "Library "},
                          Case{150, "Domain "}, Case{500, "Drawer "}, Case{600, "Folder "}})
        EXPECT_EQ(FolderKindWord(*folders.FindById(c.Id), folders, owners), c.Word) << c.Id;
}

TEST(PaneCaptionTest, StatusPartOnlyForLifeStates1503To1507)
{
    TArchParameterList parameters;
    auto closed = std::make_unique<TARCHPARAMETERS>();
    closed->PARAID = 1506;
    closed->PARAGROUP = 15;
    closed->PARAVALUE = 6;
    closed->PARANAME = QStringLiteral("Closed");
    parameters.push_back(std::move(closed));

    // 1506 finds its parameter row and shows its name; 1503 is in range but has no row, so the
    // quotes stay empty; -1 and the values outside 1503 to 1507 give no status part at all.
    EXPECT_EQ(LifeStateStatusPart(1506, parameters), "; Status: \"Closed\"");
    EXPECT_EQ(LifeStateStatusPart(1503, parameters), "; Status: \"\"");
    for (int lifeState : {1500, 1502, 1508, 1546, -1})
        EXPECT_EQ(LifeStateStatusPart(lifeState, parameters), "") << lifeState;

    TDOCUMENT document;
    document.DOCCODELOCAL = QStringLiteral("Offer");
    document.DOCLIFESTUS = 1506;
    // A document caption is the word Document, its code in quotes and the same status part.
    EXPECT_EQ(DocumentDetailCaption(document, parameters),
              "Document \"Offer\"; Status: \"Closed\"");
}

TEST(PaneHighlightTest, ColoursShowWhoseDetailsTheListsHold)
{
    const QColor base(Qt::lightGray);
    struct Case
    {
        int Pane;
        int Focus;
        PaneHighlight Look;
    };
    // Each case gives the pane, the focus context, and the three panel colours with two margins:
    // pane 1 colours teal, pane 2 navy; focus 6 to 8 also colours the third panel and drops one
    // margin to 3; -1/-1 leaves all colours at base and both margins at 5.
    const Case cases[] = {
        {1, 4, {kTeal, base, base, 5, 5}},  {2, 5, {base, kNavy, base, 5, 5}},
        {1, 6, {kTeal, base, kTeal, 3, 5}}, {2, 6, {base, kNavy, kNavy, 5, 3}},
        {2, 7, {base, kNavy, kNavy, 5, 3}}, {2, 8, {base, kNavy, kNavy, 5, 3}},
        {-1, -1, {base, base, base, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneHighlightFor(c.Pane, c.Focus, base), c.Look) << c.Pane << "/" << c.Focus;
}

// ---- the window on a logged-on session ----

TEST_F(MainWindowTest, FolderTreeShowsTheRootFoldersAfterLogon)
{
    LogOnAnnaAndShowTree();
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    // FindItem keys on record kind and id; folders 1 and 11 must both be top-level or reachable
    // right after log-on.
    EXPECT_NE(tree->FindItem({static_cast<int>(RecordKind::Folder), 1}), nullptr);
    EXPECT_NE(tree->FindItem({static_cast<int>(RecordKind::Folder), 11}), nullptr);
    EXPECT_EQ(BoxesShown, 0);
}

TEST_F(MainWindowTest, DatabankAndLibrariesCannotBeSelectedButFoldersCan)
{
    LogOnAnnaAndShowTree();
    TFOLDER* contracts = OpenFolderPath(kContractsPath);
    ASSERT_NE(contracts, nullptr);
    Window->ShowFolderTree();
    // ClickFolder returns whether the click made the folder current; clicks on 1 and 11 leave
    // CurrentFolder at -1.
    EXPECT_FALSE(ClickFolder(1));
    EXPECT_FALSE(ClickFolder(11));
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, -1);

    // The drawer's parent is the domain, the highest level here that can be selected.
    const int domainId = contracts->FOLDMASTERID;
    EXPECT_TRUE(ClickFolder(domainId));
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, domainId);
    EXPECT_TRUE(ClickFolder(contracts->FOLDID));
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, contracts->FOLDID);
    // A refused click keeps the earlier selection rather than clearing it.
    EXPECT_FALSE(ClickFolder(11));
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, contracts->FOLDID);
}

TEST_F(MainWindowTest, SelectingAFolderListsItsDocumentsAndShowsItsDetails)
{
    LogOnAnnaAndShowTree();
    TFOLDER* folder = OpenFolderPath(kContracts2024Path);
    ASSERT_NE(folder, nullptr);
    const int folderId = folder->FOLDID;
    Window->ShowFolderTree();
    // Entering the tree sets both the focus context and the active pane before any folder is
    // clicked.
    Enter(Tree("trvFolders"));
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusFolderTree);
    EXPECT_EQ(Cache->ActivePane, TfrmArchParameters::PaneFolderTree);

    ASSERT_TRUE(ClickFolder(folderId));
    // The document pane caption carries the status part; the detail pane caption does not while a
    // folder is shown.
    EXPECT_EQ(Window->DocumentPaneCaptionText(), "Folder \"2024\"; Status: \"Open\"");
    EXPECT_EQ(Window->DetailPaneCaptionText(), "Folder \"2024\"");
    // The current text only, not its old versions.
    ASSERT_EQ(Tree("lvwDocs")->topLevelItemCount(), 1);
    auto* pages = Child<QTabWidget>("pgsAttrs");
    // Tab 2 is the versions page, hidden while a folder fills the detail pane; the folder panel
    // takes teal.
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_EQ(ColourOf(Child<QWidget>("pnlFold")), kTeal);

    ASSERT_TRUE(ClickFolder(OpenFolderPath(kContractsPath)->FOLDID));
    // Selecting the parent changes the kind word from Folder to Drawer.
    EXPECT_EQ(Window->DocumentPaneCaptionText(), "Drawer \"Contracts\"; Status: \"Open\"");
}

TEST_F(MainWindowTest, DocumentListFocusAndSelectionFollowTheDocument)
{
    LogOnAnnaAndShowTree();
    const int folderId = OpenFolderPath(kContracts2024Path)->FOLDID;
    const TDOCUMENT* contract = CachedDocument("Supply contract", folderId);
    ASSERT_NE(contract, nullptr);
    const int contractId = contract->DOCID;
    Window->ShowFolderTree();
    ASSERT_TRUE(ClickFolder(folderId));

    Enter(Tree("lvwDocs"));
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusDocumentList);
    EXPECT_EQ(Cache->ActivePane, TfrmArchParameters::PaneDocumentList);
    SelectDocuments({contractId});
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
    EXPECT_EQ(Window->DetailPaneCaptionText(), "Document \"Supply contract\"; Status: \"Open\"");
    auto* pages = Child<QTabWidget>("pgsAttrs");
    EXPECT_TRUE(pages->isTabVisible(2));
    // Two versions, three attributes and two signatures are what the test data gives this
    // document; the document panel takes navy.
    EXPECT_EQ(Tree("lvwVersions")->topLevelItemCount(), 2);
    EXPECT_EQ(Tree("lvwAttrs")->topLevelItemCount(), 3);
    EXPECT_EQ(Tree("lvwVisas")->topLevelItemCount(), 2);
    EXPECT_EQ(ColourOf(Child<QWidget>("pnlDocs")), kNavy);

    // The versions page goes away, and is left, when the tree takes the focus again.
    pages->setCurrentIndex(2);
    Enter(Tree("trvFolders"));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Window->DetailPaneCaptionText(), "Folder \"2024\"");
}

// Opening a folder reads its neighbourhood again, the listed folder's documents among it, as
// they were: the document list keeps its rows and the document the user selected.
TEST_F(MainWindowTest, OpeningTheListedFolderLeavesItsDocumentListAsItWas)
{
    ASSERT_TRUE(LogOnDirectly("MANAGER", "keller1"));
    const int folderId = OpenFolderPath({"Main library", "NORDA", "Projects"})->FOLDID;
    Window->ShowFolderTree();
    ASSERT_TRUE(ClickFolder(folderId));
    const TDOCUMENT* photo = CachedDocument("Office photo", folderId);
    ASSERT_NE(photo, nullptr);
    const int photoId = photo->DOCID;
    Enter(Tree("lvwDocs"));
    SelectDocuments({photoId});
    QTreeWidgetItem* row = Tree("lvwDocs")->currentItem();
    ASSERT_NE(row, nullptr);
    const int rows = Tree("lvwDocs")->topLevelItemCount();

    Enter(Tree("trvFolders"));
    Tree("trvFolders")->setFocus();
    // Return on the tree opens the current folder; processEvents lets any queued reload run before
    // the checks.
    QTest::keyClick(Tree("trvFolders"), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    // Comparing item pointers proves the row itself was kept, not rebuilt with equal text.
    EXPECT_EQ(Tree("lvwDocs")->currentItem(), row);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(Tree("lvwDocs")->topLevelItemCount(), rows);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, photoId);
    EXPECT_EQ(Window->DocumentPaneCaptionText(), "Folder \"Projects\"; Status: \"Open\"");
}

TEST_F(MainWindowTest, TwoSelectedDocumentsLeaveNoCurrentDocument)
{
    ASSERT_TRUE(LogOnDirectly("MANAGER", "keller1")); // may download what is below the domain
    Child<QWidget>("pnlAll")->setVisible(true);
    const int folderId = OpenFolderPath({"Main library", "NORDA", "Projects"})->FOLDID;
    Window->ShowFolderTree();
    ASSERT_TRUE(ClickFolder(folderId));
    const TDOCUMENT* readMe = CachedDocument("Read me", folderId);
    const TDOCUMENT* photo = CachedDocument("Office photo", folderId);
    ASSERT_TRUE(readMe && photo);
    Enter(Tree("lvwDocs"));
    SelectDocuments({readMe->DOCID});
    ASSERT_EQ(Cache->CurrentDocument.DOCID, readMe->DOCID);
    EXPECT_TRUE(Child<QWidget>("btnSaveBody")->isEnabled());

    // With two documents selected there is no single current document, so its id falls back to -1
    // and every button that works on one body is disabled.
    SelectDocuments({readMe->DOCID, photo->DOCID});
    EXPECT_EQ(Cache->CurrentDocument.DOCID, -1);
    for (const char* name : {"btnSaveBody", "btnUpdElem", "btnEditBody", "btnQwickView"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, DetailListsKeepTheDocumentAndColourTheDetailPane)
{
    LogOnAnnaAndShowTree();
    const int folderId = OpenFolderPath(kContracts2024Path)->FOLDID;
    const int contractId = CachedDocument("Supply contract", folderId)->DOCID;
    Window->ShowFolderTree();
    ASSERT_TRUE(ClickFolder(folderId));
    Enter(Tree("lvwDocs"));
    SelectDocuments({contractId});

    // Attribute focus keeps the document list as the active pane and the same current document,
    // while the attribute panel turns navy and the document panel's margin drops to 3.
    Enter(Tree("lvwAttrs"));
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusAttributeList);
    EXPECT_EQ(Cache->ActivePane, TfrmArchParameters::PaneDocumentList);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
    EXPECT_EQ(Window->DetailPaneCaptionText(), "Document \"Supply contract\"; Status: \"Open\"");
    EXPECT_EQ(ColourOf(Child<QWidget>("pnlAttrs")), kNavy);
    EXPECT_EQ(MarginOf(Child<QWidget>("pnlDocs")), 3);
    EXPECT_EQ(MarginOf(Child<QWidget>("pnlFold")), 5);

    Enter(Tree("lvwVersions"));
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusVersionList);
    Enter(Tree("lvwVisas"));
    EXPECT_EQ(Cache->FocusContext, TfrmArchParameters::FocusSignatureList);

    // Back on the tree the document panel's margin returns to 5 and the attribute panel takes the
    // outer panel's colour again.
    Enter(Tree("trvFolders"));
    EXPECT_EQ(MarginOf(Child<QWidget>("pnlDocs")), 5);
    EXPECT_EQ(ColourOf(Child<QWidget>("pnlAttrs")), ColourOf(Child<QWidget>("pnlAll")));
}

TEST_F(MainWindowTest, DoubleClickLoadsTheChildrenOfTheFolder)
{
    LogOnAnnaAndShowTree();
    TFOLDER* contracts = OpenFolderPath(kContractsPath);
    ASSERT_NE(contracts, nullptr);
    const int contractsId = contracts->FOLDID;
    // Forget what is below the drawer, as after a fresh logon.
    Cache->FolderCache.EraseIf([&](const auto& f) { return f->FOLDMASTERID == contractsId; });
    Window->ShowFolderTree();
    ASSERT_TRUE(ClickFolder(contractsId));
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    // The erased rows leave the drawer's node with no children before the double-click.
    ASSERT_EQ(tree->currentItem()->childCount(), 0);

    // The signal is emitted directly, without mouse events; its handler loads the drawer's
    // children, which here is the one subfolder 2024.
    Q_EMIT tree->itemDoubleClicked(tree->currentItem(), 0);
    // The current item is read again after the reload; its key must still be the drawer's id.
    QTreeWidgetItem* node = tree->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(node).Id, contractsId);
    EXPECT_EQ(node->childCount(), 1);
}
