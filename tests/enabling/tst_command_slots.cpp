// Applying command states to a window's buttons and menu items found by objectName, the drop
// target that follows New, and reading the inputs from the session cache.

#include "client/shell/uCommandSlots.h"
#include "tests/cache/cachefixture.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A window shaped like the main window: tool buttons and menu actions named like its
// controls, with a few departures the applier must cope with:
// - "btnHelp" is a tool bar action, not a button;
// - slot 24 has a menu item "mniExport" but no button;
// - Copy, Cut and Paste stand in two menus ("mniCopyToclplist" and "mnuCopyToclplist", ...).
class SlotWindow
{
public:
    // For each used slot, adds a tool button named by Button (btnHelp becomes a tool bar action
    // and btnExport gets nothing), a menu action named by MenuItem and, if FurtherMenuItem is not
    // null, a second action. Every object is parented to window.
    SlotWindow()
    {
        auto* toolBar = new QToolBar(&window);
        auto* menu = new QMenu(&window);
        const auto& names = CommandSlotObjectNames();
        for (int slot = 0; slot < UsedCommandSlots; ++slot) {
            const QString button = QLatin1String(names[slot].Button);
            if (button == "btnHelp")
                toolBar->addAction(QStringLiteral("Help"))->setObjectName(button);
            else if (button != "btnExport")
                (new QToolButton(toolBar))->setObjectName(button);
            menu->addAction(QStringLiteral("item"))
                ->setObjectName(QLatin1String(names[slot].MenuItem));
            if (names[slot].FurtherMenuItem)
                menu->addAction(QStringLiteral("again"))
                    ->setObjectName(QLatin1String(names[slot].FurtherMenuItem));
        }
        // The folder tree is the one focusable control that is not a command; the focus test
        // expects the focus to land on it.
        folderTree = new QTreeWidget(&window);
        folderTree->setObjectName("trvFolders");
    }

    template <typename T> T* Find(const char* name) const
    {
        // Searches all descendants and returns the first match of type T, or null when none has
        // that name.
        return window.findChild<T*>(QLatin1String(name));
    }

    // The enabled state of the named control, whether a widget or an action.
    bool EnabledOf(const char* name) const
    {
        // A tool button is tried first, then an action; "btnHelp" is an action, so it is found by
        // the second lookup.
        if (auto* widget = Find<QToolButton>(name))
            return widget->isEnabled();
        if (auto* action = Find<QAction>(name))
            return action->isEnabled();
        // ADD_FAILURE marks the test failed but lets it go on, so the false returned here doesn't
        // stop the remaining checks.
        ADD_FAILURE() << "no control " << name;
        return false;
    }

    QWidget window;
    QTreeWidget* folderTree = nullptr;
};

// Sets slots first, first+2, and so on below UsedCommandSlots; all others stay false. For example,
// first = 1 gives slots 1, 3, 5 and so on.
CommandStates EverySecondSlot(int first)
{
    CommandStates states{};
    for (int slot = first; slot < UsedCommandSlots; slot += 2)
        states[slot] = true;
    return states;
}

TEST(CommandSlots, SlotNamesAreTheMainWindowsControls)
{
    const auto& names = CommandSlotObjectNames();
    EXPECT_STREQ(names[SlotConnect].Button, "btnConnect");
    EXPECT_STREQ(names[SlotCopy].MenuItem, "mniCopyToclplist");
    EXPECT_STREQ(names[SlotPaymentLog].Button, "btnPayments");
    EXPECT_STREQ(names[SlotPaymentLog].MenuItem, "mniSignFldAttrs");
    EXPECT_STREQ(names[SlotExport].Button, "btnExport");
    // rfind(prefix, 0) returns 0 only when the name starts with that prefix and npos otherwise, so
    // each comparison checks the prefix.
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        const std::string button = names[slot].Button;
        const std::string item = names[slot].MenuItem;
        EXPECT_EQ(button.rfind("btn", 0), 0u) << slot;
        EXPECT_EQ(item.rfind("mni", 0), 0u) << slot;
        // Apart from slot 22, the button and menu item carry the same command name.
        if (slot != SlotPaymentLog) {
            // substr(3) drops the three-letter prefix, so "btnConnect" and "mniConnect" both give
            // "Connect".
            EXPECT_EQ(button.substr(3), item.substr(3)) << slot;
        }
    }
}

TEST(CommandSlots, FindsButtonsAndActionsByName)
{
    SlotWindow w;
    // Controls are looked up by objectName once; the resulting CommandSlots is what the later
    // calls apply states to.
    const CommandSlots slots = FindCommandSlots(w.window);
    const auto& names = CommandSlotObjectNames();
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        ASSERT_TRUE(slots.MenuItems[slot].IsPresent()) << slot;
        EXPECT_EQ(slots.MenuItems[slot].Object()->objectName(), names[slot].MenuItem);
        // Export has only its menu item, so the button entry must be absent while the menu entry
        // is present.
        if (slot == SlotExport) {
            EXPECT_FALSE(slots.Buttons[slot].IsPresent());
            continue;
        }
        ASSERT_TRUE(slots.Buttons[slot].IsPresent()) << slot;
        EXPECT_EQ(slots.Buttons[slot].Object()->objectName(), names[slot].Button);
    }
    // A slot's button entry may hold an action, as Help's does.
    EXPECT_TRUE(qobject_cast<QAction*>(slots.Buttons[SlotHelp].Object()));
    // Places between UsedCommandSlots and CommandSlotCapacity are never filled.
    for (int place = UsedCommandSlots; place < CommandSlotCapacity; ++place) {
        EXPECT_FALSE(slots.Buttons[place].IsPresent()) << place;
        EXPECT_FALSE(slots.MenuItems[place].IsPresent()) << place;
    }
}

TEST(CommandSlots, ControlsThatAreNeitherWidgetsNorActionsAreNotKept)
{
    QObject plain;
    // CommandControl keeps only widgets and actions; a plain QObject or a null pointer is not
    // present, and a missing control reports disabled.
    EXPECT_FALSE(CommandControl(&plain).IsPresent());
    EXPECT_FALSE(CommandControl(nullptr).IsPresent());
    EXPECT_FALSE(CommandControl(nullptr).IsEnabled());
}

TEST(CommandSlots, UpdateSetsButtonsAndMenuItemsFollowThem)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    const auto& names = CommandSlotObjectNames();
    // Two passes with complementary patterns, so every control is set both on and off, and the
    // second pass must change each state the first one set.
    for (int first : {0, 1}) {
        const CommandStates states = EverySecondSlot(first);
        UpdateCommandStates(slots, states);
        for (int slot = 0; slot < UsedCommandSlots; ++slot) {
            // Export has no button; its menu item is covered by
            // MenuItemsWithoutAButtonAreLeftAlone.
            if (slot == SlotExport)
                continue;
            EXPECT_EQ(w.EnabledOf(names[slot].Button), states[slot]) << slot;
            EXPECT_EQ(w.EnabledOf(names[slot].MenuItem), states[slot]) << slot;
            if (names[slot].FurtherMenuItem) {
                EXPECT_EQ(w.EnabledOf(names[slot].FurtherMenuItem), states[slot]) << slot;
            }
        }
    }
}

TEST(CommandSlots, CopyCutAndPasteFollowTheirCommandInBothMenus)
{
    const auto& names = CommandSlotObjectNames();
    EXPECT_STREQ(names[SlotCopy].FurtherMenuItem, "mnuCopyToclplist");
    EXPECT_STREQ(names[SlotCut].FurtherMenuItem, "mnuCutToclplist");
    EXPECT_STREQ(names[SlotPaste].FurtherMenuItem, "mnuPasteFrmClplist");

    SlotWindow w;
    CommandSlots slots = FindCommandSlots(w.window);
    // After WithdrawSlot, turning every state on still leaves Paste's button and its second menu
    // item disabled, while Cut's second menu item follows its state.
    WithdrawSlot(slots, SlotPaste); // as for a window that is missing
    CommandStates all{};
    all.fill(true);
    UpdateCommandStates(slots, all);
    EXPECT_FALSE(w.EnabledOf("mnuPasteFrmClplist"));
    EXPECT_FALSE(w.EnabledOf("btnPasteFrmClplist"));
    EXPECT_TRUE(w.EnabledOf("mnuCutToclplist"));
}

TEST(CommandSlots, MenuItemsWithoutAButtonAreLeftAlone)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    // All four combinations of preset and state: Export's menu item keeps whatever enabled state
    // it was given, through both UpdateCommandStates and DisableCommands.
    for (bool preset : {false, true}) {
        w.Find<QAction>("mniExport")->setEnabled(preset);
        for (bool state : {false, true}) {
            CommandStates states{};
            states.fill(state);
            UpdateCommandStates(slots, states);
            EXPECT_EQ(w.EnabledOf("mniExport"), preset);
            DisableCommands(slots);
            EXPECT_EQ(w.EnabledOf("mniExport"), preset);
        }
    }
}

TEST(CommandSlots, DisableSwitchesEverySlotWithAButtonOff)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    CommandStates all{};
    all.fill(true);
    // Everything is switched on first, so the checks below show that DisableCommands switches the
    // controls off.
    UpdateCommandStates(slots, all);
    DisableCommands(slots);
    const auto& names = CommandSlotObjectNames();
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        if (slot == SlotExport)
            continue;
        EXPECT_FALSE(w.EnabledOf(names[slot].Button)) << slot;
        EXPECT_FALSE(w.EnabledOf(names[slot].MenuItem)) << slot;
    }
}

// Counts the enabled-state changes the named controls hear, buttons and actions alike.
class EnabledChanges : public QObject
{
public:
    // Tool buttons report through EnabledChange events and actions through the enabledChanged
    // signal, so both are counted, keyed by objectName.
    explicit EnabledChanges(const SlotWindow& w)
    {
        for (QToolButton* button : w.window.findChildren<QToolButton*>())
            button->installEventFilter(this);
        for (QAction* action : w.window.findChildren<QAction*>()) {
            connect(action, &QAction::enabledChanged, this,
                    [this, action] { ++counts[action->objectName()]; });
        }
    }
    // Returning false only observes the event and lets it reach the button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            ++counts[watched->objectName()];
        return false;
    }
    int Total() const
    {
        int total = 0;
        for (const int count : counts)
            total += count;
        return total;
    }
    QMap<QString, int> counts;
};

TEST(CommandSlots, ARefreshTouchesOnlyTheControlsWhoseStateChanges)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    CommandStates states{};
    states[SlotConnect] = true;
    states[SlotDelete] = true;
    // The first update sets a baseline before the counter is attached, so changes made during
    // setup are not counted.
    UpdateCommandStates(slots, states);

    EnabledChanges changes(w);
    // Applying identical states produces no enabled-state change, so the applier must compare
    // before it sets a control.
    UpdateCommandStates(slots, states);
    EXPECT_EQ(changes.Total(), 0) << "the same states again repaint nothing";

    states[SlotDelete] = false;
    states[SlotSearch] = true;
    UpdateCommandStates(slots, states);
    const auto& names = CommandSlotObjectNames();
    // Delete went on to off and Search off to on, one change each; Connect kept its state and was
    // not touched.
    EXPECT_EQ(changes.counts.value(QLatin1String(names[SlotDelete].Button)), 1);
    EXPECT_EQ(changes.counts.value(QLatin1String(names[SlotSearch].Button)), 1);
    EXPECT_EQ(changes.counts.value(QLatin1String(names[SlotConnect].Button)), 0);
    EXPECT_FALSE(w.EnabledOf(names[SlotDelete].Button));
    EXPECT_TRUE(w.EnabledOf(names[SlotSearch].Button));
    EXPECT_TRUE(w.EnabledOf(names[SlotConnect].MenuItem));
}

// Disabling the focused button hands the focus on past the other command buttons, to the
// next control that takes it (the folder tree), never to a button such as Exit.
TEST(CommandSlots, TheFocusOfADisabledButtonGoesPastTheOtherButtons)
{
    SlotWindow w;
    // The window must be shown and active before focus can be placed, so the test waits until it
    // is active.
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const CommandSlots slots = FindCommandSlots(w.window);
    CommandStates states{};
    states[SlotConnect] = true;
    // Exit is enabled so that a plain move to the next focusable control could land on it; the
    // test checks that it doesn't.
    states[SlotExit] = true;
    UpdateCommandStates(slots, states);
    auto* connect = w.Find<QToolButton>("btnConnect");
    connect->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(connect->hasFocus());

    states[SlotConnect] = false;
    states[SlotDisconnect] = true;
    // Connect is switched off in the same update that switches Disconnect on, yet the focus must
    // pass both buttons and reach the folder tree.
    UpdateCommandStates(slots, states);
    EXPECT_TRUE(w.folderTree->hasFocus())
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : QStringLiteral("none"));
    EXPECT_TRUE(w.EnabledOf("btnExit"));
    EXPECT_TRUE(w.EnabledOf("btnDisconnect"));
}

TEST(CommandSlots, AControlDestroyedAfterFindingIsSkipped)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    // The button is destroyed after the lookup, and the menu item is switched off by hand.
    delete w.Find<QToolButton>("btnFind");
    w.Find<QAction>("mniFind")->setEnabled(false);

    CommandStates all{};
    all.fill(true);
    UpdateCommandStates(slots, all);

    // The slot reports its button absent afterwards. Its menu item stays disabled even though
    // every state is on, while other slots still update.
    EXPECT_FALSE(slots.Buttons[SlotSearch].IsPresent());
    EXPECT_FALSE(w.EnabledOf("mniFind"));
    EXPECT_TRUE(w.EnabledOf("btnConnect"));
}

TEST(CommandSlots, DropTargetFollowsNewWhateverTheWindowsState)
{
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    // The sequence true, false, true covers both transitions of the drop target.
    for (bool newEnabled : {true, false, true}) {
        CommandStates states{};
        states[SlotNew] = newEnabled;
        UpdateCommandStates(slots, states);
        // A disabled window disables its buttons on screen, not the New command.
        w.window.setEnabled(false);
        EXPECT_EQ(NewCommandEnabled(slots), newEnabled);
        FollowNewCommand(*w.folderTree, slots);
        EXPECT_EQ(w.folderTree->acceptDrops(), newEnabled);
        // The tree and its viewport are both switched, since both must accept drops.
        EXPECT_EQ(w.folderTree->viewport()->acceptDrops(), newEnabled);
        w.window.setEnabled(true);
    }
}

// ---- inputs read from the session cache ----

class SessionInputs : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(session.IsValid()); }

    TfrmArchParameters& cache() { return *session.Cache; }

    // Appends a folder to FolderCache and returns the cached record. The unique_ptr keeps that
    // record at the same address when the vector grows, so returned references stay usable.
    TFOLDER& AddFolder(int id, int parent, int lifeState, int rightsCode)
    {
        auto folder = std::make_unique<TFOLDER>();
        folder->FOLDID = id;
        folder->FOLDMASTERID = parent;
        folder->FOLDLIFESTTUS = lifeState;
        folder->RightsCode = rightsCode;
        cache().FolderCache.push_back(std::move(folder));
        return *cache().FolderCache.back();
    }

    // Adds an owner group that links a folder to an employee; ownership of a current folder is
    // judged through such groups on its parent.
    void AddOwnerGroup(int id, int folderId, int employeeId)
    {
        auto owner = std::make_unique<TOWNERS>();
        owner->WRID = id;
        owner->WRMASTER = folderId;
        owner->WREMPID = employeeId;
        cache().OwnerCache.push_back(std::move(owner));
    }

    DemoSession session;
};

TEST_F(SessionInputs, ANewSessionEnablesOnlyWhatNeedsNoLogon)
{
    // A fresh session has no logon, no current folder (Id -1), no cached parent and an empty
    // clipboard (kind -1).
    const CommandStateInputs in = CommandStateInputsFrom(cache());
    EXPECT_FALSE(in.Connected);
    EXPECT_EQ(in.CurrentFolder.Id, -1);
    EXPECT_FALSE(in.ParentCached);
    EXPECT_EQ(in.ClipboardKind, -1);
    EXPECT_FALSE(in.FolderOwnedByUser);

    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    // RefreshCommandStates reads the inputs from the cache, applies them to the slots and sets the
    // tree's drop target.
    RefreshCommandStates(slots, cache(), w.folderTree);
    for (const char* on : {"btnConnect", "btnShowClplist", "btnAssingments", "btnHelp", "btnExit",
                           "mniConnect", "mniExit"})
        EXPECT_TRUE(w.EnabledOf(on)) << on;
    for (const char* off : {"btnDisconnect", "btnFind", "btnEmpAdmin", "btnTemplates",
                            "btnNewFolder", "btnUsage", "btnPayments", "mniSignFldAttrs"})
        EXPECT_FALSE(w.EnabledOf(off)) << off;
    EXPECT_FALSE(w.folderTree->acceptDrops());
}

TEST_F(SessionInputs, ReadsTheLoggedOnUserTheCurrentRecordsAndTheClipboard)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const int user = cache().CurrentEmployee.EMPID;
    // Folder 5000 (under 4000) is the parent of the current folder 5001. The owner group puts 5000
    // in the logged-on user's hands, which makes FolderOwnedByUser true.
    AddFolder(5000, 4000, 1502, 231);
    const TFOLDER& folder = AddFolder(5001, 5000, 1505, 209);
    AddOwnerGroup(7000, 5000, user);
    cache().CurrentFolder.CopyFolder(folder);
    cache().CurrentDocument.DOCID = 9000;
    cache().CurrentDocument.DOCLIFESTUS = 1504;
    cache().CurrentDocument.RightsCode = 203;
    cache().FocusContext = 4;
    cache().ActivePane = 1;
    // A single folder entry on the clipboard gives ClipboardKind 1.
    cache().ClipboardList.push_back({RecordKind::Folder, 5001});

    const CommandStateInputs in = CommandStateInputsFrom(cache());
    EXPECT_TRUE(in.Connected);
    EXPECT_EQ(in.UserCategory, 1301);
    EXPECT_EQ(in.FocusContext, 4);
    EXPECT_EQ(in.ActivePane, 1);
    EXPECT_EQ(in.CurrentFolder.Id, 5001);
    EXPECT_EQ(in.CurrentFolder.LifeState, 1505);
    EXPECT_EQ(in.CurrentFolder.RightsCode, 209);
    ASSERT_TRUE(in.ParentCached);
    EXPECT_EQ(in.ParentFolder.Id, 5000);
    EXPECT_EQ(in.ParentFolder.LifeState, 1502);
    EXPECT_EQ(in.ParentFolder.RightsCode, 231);
    EXPECT_EQ(in.CurrentDocument.Id, 9000);
    EXPECT_EQ(in.CurrentDocument.LifeState, 1504);
    EXPECT_EQ(in.CurrentDocument.RightsCode, 203);
    EXPECT_EQ(in.ClipboardKind, 1);
    EXPECT_TRUE(in.FolderOwnedByUser);

    // The window follows: the domain parent grants New, so the tree takes drops.
    SlotWindow w;
    const CommandSlots slots = FindCommandSlots(w.window);
    RefreshCommandStates(slots, cache(), w.folderTree);
    for (const char* on : {"btnDisconnect", "btnNewFolder", "btnPasteFrmClplist", "btnUsage",
                           "btnEmpAdmin", "mniNewFolder", "mniPasteFrmClplist"})
        EXPECT_TRUE(w.EnabledOf(on)) << on;
    for (const char* off : {"btnConnect", "btnDeleteFLD", "btnCutToclplist", "btnSaveBody"})
        EXPECT_FALSE(w.EnabledOf(off)) << off;
    EXPECT_TRUE(w.folderTree->acceptDrops());
}

TEST_F(SessionInputs, ParentAndOwnershipComeFromTheCaches)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const int user = cache().CurrentEmployee.EMPID;
    AddFolder(5000, 4000, 1503, 231);
    // The orphan's parent 5100 is not in FolderCache, so ParentCached is false.
    const TFOLDER& orphan = AddFolder(5101, 5100, 1503, 231);
    // The group on 5000 belongs to the employee with id user + 1, not the logged-on user.
    AddOwnerGroup(7000, 5000, user + 1);

    cache().CurrentFolder.CopyFolder(orphan);
    CommandStateInputs in = CommandStateInputsFrom(cache());
    EXPECT_FALSE(in.ParentCached);
    EXPECT_FALSE(in.FolderOwnedByUser);

    // Below a group that belongs to someone else.
    cache().CurrentFolder.CopyFolder(AddFolder(5001, 5000, 1503, 231));
    in = CommandStateInputsFrom(cache());
    // The parent 5000 is now cached, but its owner group is someone else's, so the folder is not
    // owned.
    EXPECT_TRUE(in.ParentCached);
    EXPECT_FALSE(in.FolderOwnedByUser);
}

} // namespace
