/*
 * Drives the administration main window built by the fixture. The tests cover its menus, tool
 * buttons and status panels, logon for each manager category, refusal and failure, and log-off.
 * They also cover the settings section written on logon, the language menu, window commands that
 * need both a logon and their openers, the busy guard, and closing. CountingOpeners stands in for
 * the five window factories so the commands can be checked without real windows.
 */
#include "adminfixture.h"

#include "client/common/program.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::admin::AdminWindowFactories;

namespace {

// Five button and menu-item pairs, each pair opening the same window. The tests treat them as one
// group.
const char* const kWindowCommands[] = {
    "btnSetViewer", "mnuSetViewer", "btnLibraries", "mnuLibraries", "btnDomainMnger",
    "mnuDomains",   "btnEmpAdmin",  "mnuUsers",     "btnTemplsys",  "mnuTemplates"};

// Separators become "-" so a menu's full order, separators included, compares as one list.
QStringList ItemTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* item : menu.actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Openers that count their calls and remember the owner they were given.
struct CountingOpeners
{
    int Calls = 0;
    QWidget* Owner = nullptr;

    AdminWindowFactories Factories()
    {
        // One lambda fills all five slots, so Calls counts across every window and Owner keeps the
        // last owner given.
        const auto open = [this](QWidget& owner) {
            ++Calls;
            Owner = &owner;
        };
        return {open, open, open, open, open};
    }
};

} // namespace

TEST_F(AdminWindowTest, ShowsItsMenusToolBarAndStatusBarNotConnected)
{
    // The PC name comes from the host-name seam installed by the fixture.
    EXPECT_EQ(Window->windowTitle(), "Vardomel - Domain manager @ Orvelle / PC: WS-042");
    QStringList menus;
    for (const QAction* menu : Window->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"Database", "Administration", "Help"}));
    EXPECT_EQ(ItemTexts(*Child<QMenu>("mnuDb")),
              QStringList({"Language", "Log on", "Log off", "Change password", "-", "Exit"}));
    EXPECT_EQ(ItemTexts(*Child<QMenu>("mnuAdmin")),
              QStringList({"Show tool buttons", "Viewers and editors", "Libraries", "Domains",
                           "Users", "Templates"}));
    EXPECT_TRUE(Child<QAction>("mnuShowTools")->isChecked());
    EXPECT_EQ(ItemTexts(*Child<QMenu>("mnuHelpMenu")),
              QStringList({"Help on the WEB", "-", "About..."}));

    QStringList hints;
    for (const QAction* slot : Child<QToolBar>("SeSkinToolBar1")->actions()) {
        auto* button = qobject_cast<QToolButton*>(
            Child<QToolBar>("SeSkinToolBar1")->widgetForAction(const_cast<QAction*>(slot)));
        ASSERT_NE(button, nullptr);
        hints << button->objectName() + "=" + button->toolTip();
    }
    EXPECT_EQ(hints, QStringList({"btnConnect=Connect", "btnDisconnect=Disconnect",
                                  "btnSetViewer=Viewer/editors",
                                  "btnLibraries=Create/Delete/Edit libraries",
                                  "btnDomainMnger=Domain management", "btnEmpAdmin=User management",
                                  "btnTemplsys=Templates", "btnHelp=Help", "btnExit=Exit"}));

    EXPECT_EQ(Child<QLabel>("StatBarPanel0")->width(), 150);
    EXPECT_EQ(Child<QLabel>("StatBarPanel1")->width(), 300);
    EXPECT_EQ(Child<QLabel>("StatBarPanel2")->maximumWidth(), 250);
    // The bar, laid out at its first panel widths, must fit within 602 pixels.
    EXPECT_LE(Window->statusBar()->layout()->minimumSize().width(), 602)
        << "the status bar fits the first size";
    EXPECT_EQ(Panels(), QStringList({"Not connected", "", ""}));
    EXPECT_TRUE(Enabled("btnConnect") && Enabled("mnuConnect"));
    EXPECT_FALSE(Enabled("btnDisconnect"));
    EXPECT_TRUE(Enabled("mnuDisconnect")) << "only the button starts disabled";
}

// Every category logs on through the dialog; only 1307 and 1308 keep the session.
class CategoryLogonTest : public AdminWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    // The program is started only after the row's EMPMGR has been set to the tested category, so
    // the logon reads the changed value.
    void SetUp() override
    {
        StartInSetUp = false;
        AdminWindowTest::SetUp();
        EditEmployee("PETER", "EMPMGR", QString::number(GetParam()));
        StartProgram();
    }
};

TEST_P(CategoryLogonTest, AdmitsOnlyTheTwoAdministratorCategories)
{
    const int category = GetParam();
    // Matches IsAuthorisedCategory. 1307 shows as Administrator and 1308 as Operator.
    const bool admitted = category == 1307 || category == 1308;

    LogOn("peter", "novak3");

    ASSERT_EQ(LogonDialogsShown, 1);
    EXPECT_EQ(Cache->Connected(), admitted);
    EXPECT_EQ(Enabled("btnConnect"), !admitted);
    EXPECT_EQ(Enabled("mnuConnect"), !admitted);
    EXPECT_EQ(Enabled("btnDisconnect"), admitted);
    EXPECT_EQ(Enabled("mnuDisconnect"), admitted);
    // A refused category gets one error box with only Abort, and the panels fall back to No DB and
    // Idle.
    if (!admitted) {
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Not authorized as Domain supervisor/administrator.");
        EXPECT_EQ(Boxes[0].Type, Box::Error);
        EXPECT_EQ(Boxes[0].Buttons, Box::Abort);
        EXPECT_EQ(Panels(), QStringList({"No DB", "Idle", ""}));
        return;
    }
    EXPECT_TRUE(Boxes.empty());
    const QStringList panels = Panels();
    EXPECT_EQ(panels[0], "User: P. Novak");
    EXPECT_TRUE(panels[1].startsWith("Connected as: PETER/..@")) << panels[1].toStdString();
    EXPECT_TRUE(panels[1].contains(" from ")) << panels[1].toStdString();
    EXPECT_EQ(panels[2], category == 1307 ? "Category: Administrator" : "Category: Operator");
    EXPECT_FALSE(Cache->FolderCache.empty()) << "the root folders are loaded";
}

// Categories 0, 1300 and 1309 are covered by the status helper test.
INSTANTIATE_TEST_SUITE_P(EveryCategory, CategoryLogonTest,
                         ::testing::Values(1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308));

// The demo manager login is refused with the same box and stays disconnected.
TEST_F(AdminWindowTest, DomainManagerIsRefusedWithTheMessage)
{
    LogOn("MANAGER", "keller1");

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Not authorized as Domain supervisor/administrator.");
    EXPECT_FALSE(Cache->Connected());
    EXPECT_EQ(Panels(), QStringList({"No DB", "Idle", ""}));
}

TEST_F(AdminWindowTest, FailedLogonEndsLoggedOffWithEmptyCaches)
{
    LogOn("ADMIN", "wrong");

    EXPECT_FALSE(Cache->Connected());
    EXPECT_EQ(Panels(), QStringList({"No DB", "Idle", ""}));
    EXPECT_TRUE(Enabled("btnConnect") && Enabled("mnuConnect"));
    EXPECT_FALSE(Enabled("btnDisconnect") || Enabled("mnuDisconnect"));
    EXPECT_TRUE(Cache->FolderCache.empty());
    // A wrong password is not reported as a category refusal.
    for (const ShownBox& box : Boxes)
        EXPECT_NE(box.Text, "Not authorized as Domain supervisor/administrator.");
}

TEST_F(AdminWindowTest, LogOffShowsNoDbAndIdleAndEnablesLogOnAgain)
{
    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());

    Trigger("btnDisconnect");

    EXPECT_FALSE(Cache->Connected());
    EXPECT_EQ(Panels(), QStringList({"No DB", "Idle", ""}));
    EXPECT_TRUE(Enabled("btnConnect") && Enabled("mnuConnect"));
    EXPECT_FALSE(Enabled("btnDisconnect") || Enabled("mnuDisconnect"));

    LogOn("ADMIN", "admin");
    EXPECT_TRUE(Cache->Connected()) << "a second logon works after a log-off";
}

class ShortNameTest : public AdminWindowTest
{
protected:
    // Defers the start so the short name can be edited first.
    void SetUp() override
    {
        StartInSetUp = false;
        AdminWindowTest::SetUp();
    }
};

TEST_F(ShortNameTest, UserPanelKeepsAFullShortNameAndCutsTheTextAt38Characters)
{
    // "User: " is 6 characters, so this 32-character name gives exactly 38 and nothing is cut.
    const QString fullWidth = QStringLiteral("Archive administrator of NORDA 1"); // 32
    ASSERT_EQ(fullWidth.size(), 32);
    EditEmployee("ADMIN", "EMPSHRTNAME", fullWidth);
    StartProgram();

    LogOn("ADMIN", "admin");

    EXPECT_EQ(Window->StatusPanelText(0), "User: " + fullWidth);
    EXPECT_EQ(Window->StatusPanelText(0).size(), 38);
}

// A panel keeps its width while its text fits and grows to show a longer one whole.
TEST_F(ShortNameTest, StatusPanelsShowTheirTextsWhole)
{
    EditEmployee("ADMIN", "EMPSHRTNAME", QStringLiteral("Archive administrator of NORDA 1"));
    StartProgram();
    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());

    // Activating the layout first makes the widths reflect the new texts. Each panel must be at
    // least its text's advance plus a frame on both sides.
    Window->statusBar()->layout()->activate();
    // the last panel too: the window grows from its first size until its text shows whole
    for (const char* name : {"StatBarPanel0", "StatBarPanel1", "StatBarPanel2"}) {
        const auto* panel = Child<QLabel>(name);
        const int frame = panel->frameWidth();
        EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()) + 2 * frame)
            << name << ": " << panel->text().toStdString();
    }

    // After log-off the panels return to their first widths of 150 and 300.
    Trigger("btnDisconnect");
    Window->statusBar()->layout()->activate();
    EXPECT_EQ(Child<QLabel>("StatBarPanel0")->width(), 150);
    EXPECT_EQ(Child<QLabel>("StatBarPanel1")->width(), 300);
}

TEST_F(AdminWindowTest, LogonKeepsTheLastConnectionInTheAdministrationSection)
{
    // A client section is written before logon. The file must still start with it unchanged and
    // also gain the administration section with the new user.
    const QString clientSection =
        QStringLiteral("[LocalFilesClient]\r\nDB=DesktopFiles\r\nusername=ANNA\r\n");
    QFile settings(AboutBox().SettingsFile);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(clientSection.toUtf8());
    settings.close();

    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());

    const QString text = SettingsText();
    EXPECT_TRUE(text.startsWith(clientSection)) << text.toStdString();
    EXPECT_TRUE(text.contains("[LocalFilesAdmin]")) << text.toStdString();
    EXPECT_TRUE(text.contains("username=ADMIN")) << text.toStdString();
}

TEST_F(AdminWindowTest, CaptionIsTheSameInEveryLanguage)
{
    ASSERT_FALSE(Cache->LanguageList.empty());
    for (int language = 0; language < static_cast<int>(Cache->LanguageList.size()); ++language) {
        SCOPED_TRACE(language);
        // The window is rebuilt for each language index, since the index is read when the window
        // is made.
        Window.reset();
        AboutBox().LanguageIndex = language;
        Window = std::make_unique<vardomel::admin::TfrmARCHIVE>();
        Window->show();
        EXPECT_EQ(Window->windowTitle(), "Vardomel - Domain manager @ Orvelle / PC: WS-042");
    }
}

TEST_F(AdminWindowTest, LanguageMenuListsTheLanguagesAndStoresOnlyAChange)
{
    auto* database = Child<QMenu>("mnuDb");
    // Showing the Database menu builds the language submenu, with one item per cached language.
    Q_EMIT database->aboutToShow();
    const QList<QAction*> items = Child<QMenu>("mniNLSs")->actions();
    ASSERT_EQ(items.size(), static_cast<int>(Cache->LanguageList.size()));
    EXPECT_EQ(items[1]->objectName(), "mniNLS1");
    EXPECT_EQ(items[1]->text(), Cache->LanguageList[1]->Name);

    const QString before = SettingsText();
    // Item 0 matches the current index 0, so the settings file is left exactly as it was.
    items[0]->trigger(); // already the language
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(AboutBox().LanguageIndex, 0);

    items[2]->trigger();
    EXPECT_EQ(AboutBox().LanguageIndex, 2);
    EXPECT_TRUE(SettingsText().contains("NlsID=2")) << SettingsText().toStdString();
    EXPECT_EQ(Window->windowTitle(), "Vardomel - Domain manager @ Orvelle / PC: WS-042");

    // A second show rebuilds the submenu, so the item count stays the same.
    Q_EMIT database->aboutToShow(); // rebuilt, not added to
    EXPECT_EQ(Child<QMenu>("mniNLSs")->actions().size(), items.size());
}

TEST_F(AdminWindowTest, WindowCommandsStayDisabledUntilTheirWindowsExist)
{
    // No openers are installed in this test, so the commands stay disabled even after a logon.
    for (const char* name : kWindowCommands)
        EXPECT_FALSE(Enabled(name)) << name;
    LogOn("ADMIN", "admin");
    for (const char* name : kWindowCommands)
        EXPECT_FALSE(Enabled(name)) << name;
    for (const char* name :
         {"mnuChngPas", "mnuExit", "btnExit", "btnHelp", "mnuWebHelp", "mnuHelp"})
        EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(AdminWindowTest, WindowCommandsAreEnabledAndOpenTheirWindowsOnlyWhileSomeoneIsLoggedOn)
{
    CountingOpeners openers;
    Window->SetWindowFactories(openers.Factories());
    // Triggering the commands before logon must call no opener.
    for (const char* name : kWindowCommands) {
        EXPECT_FALSE(Enabled(name)) << name;
        Trigger(name);
    }
    EXPECT_EQ(openers.Calls, 0);

    LogOn("ADMIN", "admin");
    for (const char* name : kWindowCommands) {
        EXPECT_TRUE(Enabled(name)) << name;
        Trigger(name);
    }
    // Ten commands, one call each, and every call is given the main window as owner.
    EXPECT_EQ(openers.Calls, 10);
    EXPECT_EQ(openers.Owner, Window.get());

    Trigger("btnDisconnect");
    ASSERT_FALSE(Cache->Connected());
    for (const char* name : kWindowCommands)
        EXPECT_FALSE(Enabled(name)) << name << " after the log-off";
    EXPECT_FALSE(Enabled("mnuDisconnect"));
    EXPECT_TRUE(Enabled("mnuChngPas")) << "a password is changed without a logon too";
}

TEST_F(AdminWindowTest, NothingHappensWhileTheSessionIsBusy)
{
    CountingOpeners openers;
    Window->SetWindowFactories(openers.Factories());
    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());
    const QStringList panels = Panels();

    // While the cache is busy, every command does nothing. There is still only the one logon
    // dialog from LogOn, the session and window survive, no opener runs and the panels are
    // unchanged. The flag is cleared before the checks.
    Cache->Busy = true;
    for (const char* name : {"btnConnect", "mnuDisconnect", "btnDisconnect", "btnExit", "mnuExit"})
        Trigger(name);
    for (const char* name : kWindowCommands)
        Trigger(name);
    Child<QAction>("mnuConnect")->setEnabled(true); // even where the item could be reached
    Trigger("mnuConnect");
    Cache->Busy = false;

    EXPECT_EQ(LogonDialogsShown, 1);
    EXPECT_TRUE(Cache->Connected());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(openers.Calls, 0);
    EXPECT_EQ(Panels(), panels);
}

TEST_F(AdminWindowTest, ClosingLogsOffAndRemovesTheTemporaryFolder)
{
    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());
    // The temporary folder is made first so its removal on close can be seen.
    ASSERT_TRUE(QDir().mkpath(AboutBox().TempFolder));

    Trigger("btnExit");

    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Cache->Connected());
    EXPECT_FALSE(QDir(AboutBox().TempFolder).exists());
}
