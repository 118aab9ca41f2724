// The main window's commands as a user meets them: every menu entry agrees with its tool
// button, the standard keys reach their commands, and folder nodes open from the keyboard.

#include "mainwindowfixture.h"

#include "client/shell/uCommandSlots.h"
#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

const QStringList kCorrespondencePath{"Main library", "NORDA", "Correspondence"};
const QStringList kContractsPath{"Main library", "NORDA", "Contracts"};

class KeysAndStatesTest : public MainWindowTest
{
protected:
    bool EnabledOf(const char* name) const
    {
        if (auto* button = Child<QToolButton>(name))
            return button->isEnabled();
        if (auto* item = Child<QAction>(name))
            return item->isEnabled();
        ADD_FAILURE() << "no control " << name;
        return false;
    }

    vardomel::TwoPictureTree* FolderTree() const
    {
        return Child<vardomel::TwoPictureTree>("trvFolders");
    }

    QTreeWidgetItem* FolderNode(int folderId) const
    {
        return FolderTree()->FindItem({static_cast<int>(RecordKind::Folder), folderId});
    }

    // Shows the window and makes it the active one, so that its menu keys work.
    void ShowActive()
    {
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    int SelectFolderInTree(const QStringList& path)
    {
        TFOLDER* folder = OpenFolderPath(path);
        EXPECT_NE(folder, nullptr);
        if (!folder)
            return -1;
        const int id = folder->FOLDID;
        Window->ShowFolderTree();
        EXPECT_TRUE(ClickFolder(id));
        Enter(FolderTree());
        return id;
    }
};

TEST_F(KeysAndStatesTest, EveryMenuEntryAgreesWithItsCommandInEverySessionState)
{
    const std::function<void()> steps[] = {
        [] {}, // before the first logon
        [this] {
            LogOnAnnaAndShowTree();
            SelectFolderInTree(kCorrespondencePath);
        },
        [this] {
            const int folderId = SelectFolderInTree(kCorrespondencePath);
            Enter(Tree("lvwDocs"));
            SelectDocuments({CachedDocument("Price list 2024", folderId)->DOCID});
        },
        [this] { Enter(Tree("lvwAttrs")); },
        [this] { Child<QAction>("mniDisconnect")->trigger(); },
    };
    const char* names[] = {"before logon", "folder in the tree", "Price list 2024 selected",
                           "its attributes", "after log-off"};
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(names[step]);
        steps[step]();
        Window->RefreshCommands();
        const CommandStates expected = ComputeCommandStates(CommandStateInputsFrom(*Cache));
        const auto& slotNames = CommandSlotObjectNames();
        for (int slot = 0; slot < UsedCommandSlots; ++slot) {
            const CommandSlotNames& control = slotNames[slot];
            if (!Child<QToolButton>(control.Button))
                continue;
            const bool state = EnabledOf(control.Button);
            // Commands whose windows are missing stay off.
            EXPECT_TRUE(state == expected[slot] || !state) << control.Button;
            EXPECT_EQ(EnabledOf(control.MenuItem), state) << control.MenuItem;
            if (control.FurtherMenuItem) {
                EXPECT_EQ(EnabledOf(control.FurtherMenuItem), state) << control.FurtherMenuItem;
            }
        }
        const bool loggedOn = Cache->Connected();
        EXPECT_EQ(EnabledOf("mniAddBook"), loggedOn);
        if (!loggedOn) {
            for (const char* name : {"mnuCopyToclplist", "mnuCutToclplist", "mniAddBook"})
                EXPECT_FALSE(EnabledOf(name)) << name;
        }
    }
}

TEST_F(KeysAndStatesTest, StandardKeysReachTheirCommandsFromTheTreeAndTheList)
{
    ShowActive();
    ASSERT_TRUE(LogOnDirectly("MANAGER", "keller1"));
    Child<QWidget>("pnlAll")->setVisible(true);
    const int folderId = SelectFolderInTree(kCorrespondencePath);
    const int priceList = CachedDocument("Price list 2024", folderId)->DOCID;
    FolderTree()->setFocus();

    QTest::keyClick(FolderTree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Folder, folderId}}));

    auto* documents = Tree("lvwDocs");
    documents->setFocus();
    Enter(documents);
    SelectDocuments({priceList});
    QTest::keyClick(documents, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Document, priceList}}));

    // Delete asks first: the question is the sign that the key reached the command, and the
    // fixture's answer keeps the document.
    ASSERT_TRUE(EnabledOf("btnDeleteFLD"));
    QTest::keyClick(documents, Qt::Key_Delete);
    EXPECT_EQ(BoxesShown, 1);
    EXPECT_NE(Cache->DocumentCache.FindById(priceList), nullptr);

    EXPECT_EQ(Child<QAction>("mniDeleteFLD")->shortcut(), QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(Child<QAction>("mnuHelp")->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

// A deleted folder's rows go at once; its documents' bodies are removed on a worker while
// the window refuses other work, and the window takes work again once the files are gone.
TEST_F(KeysAndStatesTest, AFolderDeleteRemovesItsBodiesWhileTheWindowRefusesOtherWork)
{
    ShowActive();
    ASSERT_TRUE(LogOnDirectly("MANAGER", "keller1"));
    Child<QWidget>("pnlAll")->setVisible(true);
    const int contracts = SelectFolderInTree(kContractsPath);
    const int folderId = SelectFolderInTree(kCorrespondencePath);
    const TDOCUMENT* document = CachedDocument("Price list 2024", folderId);
    ASSERT_NE(document, nullptr);
    const QString body = BodyFiles::DocumentBodyFile(Dbpack->BlobFolder, document->DOCID);
    ASSERT_TRUE(QFile::exists(body));
    vardomel::MessageBoxSeam::Install(
        [](const QString&, int, int) { return int(vardomel::MessageBoxSeam::AnswerYes); });
    FolderTree()->setFocus();

    Child<QAction>("mniDeleteFLD")->trigger();

    EXPECT_EQ(Cache->FolderCache.FindById(folderId), nullptr);
    ASSERT_TRUE(Cache->Busy);
    ASSERT_TRUE(ClickFolder(contracts));
    Child<QAction>("mniDeleteFLD")->trigger();
    EXPECT_NE(Cache->FolderCache.FindById(contracts), nullptr) << "a second delete ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Cache->Busy; }, 10'000));
    EXPECT_FALSE(QFile::exists(body));
    ASSERT_TRUE(ClickFolder(contracts));
    Child<QAction>("mniDeleteFLD")->trigger();
    EXPECT_EQ(Cache->FolderCache.FindById(contracts), nullptr);
}

TEST_F(KeysAndStatesTest, ArrowKeysStepOverNodesThatCannotBeSelected)
{
    ShowActive();
    LogOnAnnaAndShowTree();
    auto* tree = FolderTree();
    tree->expandAll();
    tree->setFocus();
    ASSERT_EQ(tree->currentItem(), nullptr);

    // The databank and the libraries come first; the domain below them is the first node a
    // user may select.
    const int domain = OpenFolderPath({"Main library", "NORDA"})->FOLDID;
    Window->ShowFolderTree();
    tree->expandAll();
    QList<int> visited;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTest::keyClick(tree, Qt::Key_Down);
        ASSERT_NE(tree->currentItem(), nullptr);
        visited << vardomel::TwoPictureTree::KeyOf(tree->currentItem()).Id;
    }
    for (const int id : visited)
        EXPECT_GE(id, 100) << "a node that cannot be selected became current";
    EXPECT_TRUE(visited.contains(domain)) << "the library node above it stopped the keys";
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, visited.back());
}

TEST_F(KeysAndStatesTest, ArrowKeysOpenTheClosedNodesThatCannotBeSelected)
{
    ShowActive();
    LogOnAnnaAndShowTree();
    const int domain = OpenFolderPath({"Main library", "NORDA"})->FOLDID;
    Child<QAction>("mniDisconnect")->trigger();
    LogOnAnnaAndShowTree();
    auto* tree = FolderTree();
    tree->collapseAll();
    tree->setFocus();
    ASSERT_EQ(tree->currentItem(), nullptr);

    // From a closed tree, the keys alone reach the domain below the third library.
    QList<int> visited;
    for (int press = 0; press < 12 && !visited.contains(domain); ++press) {
        QTest::keyClick(tree, Qt::Key_Down);
        QCoreApplication::processEvents(); // the nodes opened read their children
        if (QTreeWidgetItem* current = tree->currentItem())
            visited << vardomel::TwoPictureTree::KeyOf(current).Id;
    }
    for (const int id : visited)
        EXPECT_GE(id, 100) << "a node that cannot be selected became current";
    EXPECT_TRUE(visited.contains(domain)) << "a closed library stopped the keys";

    // Upwards, likewise: the library closed above the current domain opens, the current node
    // stays, and the next key walks into the library.
    ASSERT_EQ(vardomel::TwoPictureTree::KeyOf(tree->currentItem()).Id, domain);
    const QList<QTreeWidgetItem*> personal =
        tree->findItems("Personal", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(personal.size(), 1);
    personal[0]->setExpanded(false);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(tree->currentItem()).Id, domain);
    EXPECT_TRUE(personal[0]->isExpanded());
    QCoreApplication::processEvents();
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(tree->currentItem()->parent(), personal[0]);
}

TEST_F(KeysAndStatesTest, AnUnreadFolderOpensWithEnterOrItsArrow)
{
    ShowActive();
    LogOnAnnaAndShowTree();
    const int contracts = OpenFolderPath(kContractsPath)->FOLDID;
    const int domain = Cache->FolderCache.FindById(contracts)->FOLDMASTERID;

    // The domain shows without its drawers until it is read, with an arrow that says so.
    Window->ShowFolderTree();
    for (const auto& open : std::vector<std::function<void(QTreeWidgetItem*)>>{
             [](QTreeWidgetItem* node) { node->setExpanded(true); },
             [this](QTreeWidgetItem* node) {
                 ASSERT_TRUE(ClickFolder(vardomel::TwoPictureTree::KeyOf(node).Id));
                 FolderTree()->setFocus();
                 QTest::keyClick(FolderTree(), Qt::Key_Return);
             }}) {
        Child<QAction>("mniDisconnect")->trigger();
        LogOnAnnaAndShowTree();
        QTreeWidgetItem* node = FolderNode(domain);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->childCount(), 0);
        EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

        open(node);
        QCoreApplication::processEvents();

        node = FolderNode(domain);
        ASSERT_NE(node, nullptr);
        EXPECT_GT(node->childCount(), 0);
        EXPECT_TRUE(node->isExpanded());
        EXPECT_NE(FolderNode(contracts), nullptr);
    }
}

} // namespace
