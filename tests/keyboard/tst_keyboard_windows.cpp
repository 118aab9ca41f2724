// Both programs by keys alone: the menus open with Alt and F10, no two captions reached with
// the same key share a letter in any language, Log on works by keys, and the template
// chooser answers the arrow keys and Return.

#include "tests/languages/programinlanguage.h"
#include "tests/languages/windowcatalogue.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "data/uArchParameters.h"
#include "data/uLangConsts.h"
#include "platform/ui/namedwidgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

using vardomel::Program;

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The key Qt gives a caption's underlined letter (Alt and the letter), empty without one.
QKeySequence KeyOf(const QString& caption)
{
    // A doubled && is a literal ampersand and gives no key.
    return QKeySequence::mnemonic(caption);
}

// Each & marker is dropped and the character after it kept, so && shows as one &; a trailing &
// stays. Text from a tab on, such as a shortcut, is cut off; without a tab indexOf gives -1 and
// left keeps the whole string.
QString WithoutMarkers(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown.append(caption.at(i));
    }
    return shown.left(shown.indexOf(QLatin1Char('\t')));
}

// What is wrong with the underlined letters of captions reached together: two sharing a key,
// or one left without a letter while one of its letters is free.
QStringList KeyFaults(const QStringList& captions)
{
    QStringList faults;
    std::map<QKeySequence, QString> taken;
    // taken maps each key to the first caption that took it, and each later caption with the same
    // key is a fault naming both.
    for (const QString& caption : captions) {
        const QKeySequence key = KeyOf(caption);
        if (key.isEmpty())
            continue;
        if (const auto [where, isNew] = taken.emplace(key, caption); !isNew)
            faults << QStringLiteral("\"%1\" and \"%2\" share %3")
                          .arg(where->second, caption, key.toString());
    }
    // Second pass, over captions without a marker: the first letter or digit of the shown text
    // whose key no caption took is reported. For example, with "&File" and "Edit", E is free, so
    // "Edit" is reported.
    for (const QString& caption : captions) {
        if (!KeyOf(caption).isEmpty())
            continue;
        for (const QChar c : WithoutMarkers(caption))
            if (c.isLetterOrNumber() && !taken.count(KeyOf(QStringLiteral("&") + c))) {
                faults
                    << QStringLiteral("\"%1\" has no letter though \"%2\" is free").arg(caption, c);
                break;
            }
    }
    return faults;
}

QStringList EntriesOf(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
            captions << action->text();
    return captions;
}

// A tool button that shows only its picture (or its command's) shows no caption to mark.
bool ShowsItsCaption(const QAbstractButton& button)
{
    const auto* tool = qobject_cast<const QToolButton*>(&button);
    return !tool || (!tool->defaultAction() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
}

std::vector<QMenuBar*> MenuBarsOf(QWidget& window)
{
    std::vector<QMenuBar*> bars;
    // findChildren also finds widgets inside child windows. The window() check keeps only this
    // window's bars, and isVisibleTo skips bars hidden within it.
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (bar->window() == &window && bar->isVisibleTo(&window))
            bars.push_back(bar);
    return bars;
}

// The captions of a window that Qt reaches with Alt: its menu bar's titles, its buttons and
// the labels of its fields.
QStringList AltCaptionsOf(QWidget& window)
{
    QStringList captions;
    for (QMenuBar* bar : MenuBarsOf(window))
        for (const QAction* action : bar->actions())
            if (action->isVisible() && !action->text().isEmpty())
                captions << action->text();
    // A button counts if it shows its caption, or if its text has a marker anyway, since that
    // marker still gives it an Alt key.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->window() == &window && button->isVisibleTo(&window) &&
            !button->text().isEmpty() &&
            (ShowsItsCaption(*button) || !KeyOf(button->text()).isEmpty()))
            captions << button->text();
    // Only labels with a buddy count, since a label's marker moves the focus to its buddy and does
    // nothing without one.
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->window() == &window && label->buddy() && label->isVisibleTo(&window))
            captions << label->text();
    return captions;
}

// Unnamed windows are left out, because the object name is how faults and the Checked set refer to
// a window.
bool IsDialogLike(const QWidget& widget)
{
    return widget.isWindow() && !qobject_cast<const QMenu*>(&widget) &&
           widget.windowType() != Qt::ToolTip && widget.windowType() != Qt::Popup &&
           !widget.objectName().isEmpty();
}

// Checks the letters of every window of the program as it is hidden again, after its own
// handling of being shown has run.
class WindowKeyCheck : public QObject
{
public:
    // Filtering the whole application lets every window's Hide event pass through here. The
    // destructor removes the filter, so no event reaches the object after it is gone.
    WindowKeyCheck() { qApp->installEventFilter(this); }
    ~WindowKeyCheck() override { qApp->removeEventFilter(this); }

    void Check(QWidget& window)
    {
        // Queued slot calls for the window are delivered first, so whatever it queued for itself
        // has run before its captions are read.
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        // The name is recorded so the test can tell afterwards whether each opened window was
        // checked at all.
        Checked.insert(window.objectName());
        for (const QString& fault : KeyFaults(AltCaptionsOf(window)))
            Faults << window.objectName() + QStringLiteral(": ") + fault;
        for (QMenuBar* bar : MenuBarsOf(window))
            for (const QAction* title : bar->actions())
                if (title->menu())
                    CheckMenu(window, *title->menu());
    }

    // Each menu's entries are checked only against each other. Each visible submenu is then
    // checked while its parent is still open, and the menu is hidden last.
    void CheckMenu(QWidget& window, QMenu& menu)
    {
        menu.popup(QPoint(0, 0)); // fills and marks it as its opening does
        for (const QString& fault : KeyFaults(EntriesOf(menu)))
            Faults << window.objectName() + QLatin1Char('/') + menu.objectName() +
                          QStringLiteral(": ") + fault;
        for (QAction* entry : menu.actions())
            if (entry->menu() && entry->isVisible())
                CheckMenu(window, *entry->menu());
        menu.hide();
    }

    std::set<QString> Checked;
    QStringList Faults;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Windows that a test step opens and closes again by itself, such as dialogs answered in a
        // callback, are still checked this way. The base filter's result is returned, so the Hide
        // event goes on as usual.
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            IsDialogLike(*static_cast<QWidget*>(watched)))
            Check(*static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

void Activate(QWidget& window)
{
    // Alt keys and menus act on the active window, so the test waits until the window is really
    // active, and processEvents then lets pending activation events arrive before any key is sent.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
}

// Presses the letter of a key (which may be no Latin letter) with the modifiers.
void PressLetter(QWidget& widget, const QKeySequence& key, Qt::KeyboardModifiers modifiers)
{
    // The key code is taken without modifiers from the first key of the sequence, and the event
    // text is its lower-case character, as a plain press of that key would type.
    const Qt::Key letter = key[0].key();
    QTest::sendKeyEvent(QTest::Click, &widget, letter, QString(QChar(letter)).toLower(), modifiers);
}

// Opens a top-level menu of the active window with Alt and its letter.
QMenu* OpenWithAlt(QWidget& window, const QAction& title)
{
    // A title without a marker cannot be opened by Alt. It gives nullptr, which the caller
    // compares with the menu and reports.
    const QKeySequence key = KeyOf(title.text());
    if (key.isEmpty())
        return nullptr;
    PressLetter(window, key, Qt::AltModifier);
    // The opened menu is whatever popup is active afterwards; with none the cast gives nullptr.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void CloseMenus(QMenuBar& bar)
{
    // Each Escape closes the innermost popup, so the loop runs until none is left. A title still
    // active in the bar then takes one more Escape.
    while (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    if (bar.activeAction())
        QTest::keyClick(&bar, Qt::Key_Escape);
}

// One test instance for each program and language pair that EveryProgramAndLanguage yields.
class KeysInEveryLanguage : public ::testing::TestWithParam<ProgramRun>
{
};

TEST_P(KeysInEveryLanguage, MenusOpenWithAltAndNoWindowOrMenuSharesALetter)
{
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    // The switch is checked, so a switch that did not take effect fails here instead of letting
    // another language be checked.
    program.SwitchLanguage(GetParam().Language);
    ASSERT_EQ(program.LanguageIndex(), GetParam().Language);
    QMainWindow& main = program.MainWindow();
    ASSERT_NO_FATAL_FAILURE(Activate(main));

    QMenuBar& bar = *main.menuBar();
    // Each visible top-level menu must have a marker, and its Alt key must open exactly that menu.
    // Closing after each leaves the bar ready for the next Alt press.
    for (QAction* title : bar.actions()) {
        if (!title->isVisible() || !title->menu())
            continue;
        SCOPED_TRACE(title->text().toStdString());
        EXPECT_FALSE(KeyOf(title->text()).isEmpty());
        EXPECT_EQ(OpenWithAlt(main, *title), title->menu());
        CloseMenus(bar);
    }

    // From here, every named window that hides while check exists is checked, including dialogs an
    // opening shows and closes by itself.
    WindowKeyCheck check;
    check.Check(main);
    // Windows still open when an opening returns are checked directly, and the opening's own
    // window must have been checked one way or the other.
    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam().Program)
            continue;
        SCOPED_TRACE(opening.Window);
        EXPECT_TRUE(opening.Open(program));
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &main && window->isVisible() && IsDialogLike(*window))
                check.Check(*window);
        EXPECT_TRUE(check.Checked.count(QLatin1String(opening.Window)));
    }
    EXPECT_EQ(check.Faults, QStringList());
}

// Gives each instance a readable name built from its program and language.
std::string NameOf(const ::testing::TestParamInfo<ProgramRun>& info)
{
    return NameOfRun(info.param);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, KeysInEveryLanguage,
                         ::testing::ValuesIn(EveryProgramAndLanguage()), NameOf);

// The captions of the main window and of its menus, as they show after each menu opened.
QStringList MainWindowCaptions(QMainWindow& main)
{
    QStringList captions = AltCaptionsOf(main);
    // findChildren also collects nested submenus, so every menu's entries are added to the list.
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        menu->popup(QPoint(0, 0));
        captions += EntriesOf(*menu);
        menu->hide();
    }
    return captions;
}

TEST(KeysAfterALanguageSwitch, TheCaptionsComeBackAndNoLookupSeesAMarker)
{
    for (const ProgramKind kind : {ProgramKind::Client, ProgramKind::Admin}) {
        ProgramInLanguage program(kind);
        ASSERT_TRUE(program.Started()) << program.Error().toStdString();
        // Language 0 is the English baseline, whose captions must include &Database.
        program.SwitchLanguage(0);
        QMainWindow& main = program.MainWindow();
        ASSERT_NO_FATAL_FAILURE(Activate(main));
        const QStringList english = MainWindowCaptions(main);
        ASSERT_TRUE(english.contains(QStringLiteral("&Database")));

        // Each other language must change the captions, and switching back must restore the
        // English list exactly, markers included.
        for (int language = 1; language < TLangConsts::LanguageCount; ++language) {
            SCOPED_TRACE(language);
            program.SwitchLanguage(language);
            EXPECT_NE(MainWindowCaptions(main), english);
            program.SwitchLanguage(0);
            EXPECT_EQ(MainWindowCaptions(main), english);
        }
        // The texts collected for the dictionaries are the English texts as written.
        for (const QString& line : program.LangConsts().UntranslatedTexts)
            EXPECT_FALSE(line.contains(QLatin1Char('&'))) << line.toStdString();
    }
}

// Escape closes every dialog of both programs (the transfer's progress dialog asks first, as
// its Cancel does); a window that stays open is shown again and closed the same way.
TEST(EscapeByKeys, ClosesEveryDialogOfBothPrograms)
{
    // The logon dialog answers its own step, the viewer is no dialog.
    const std::set<QString> notDialogs = {QStringLiteral("frmARCHIVE"), QStringLiteral("dlgLogon"),
                                          QStringLiteral("frmBrlndVewer")};
    for (const ProgramKind kind : {ProgramKind::Client, ProgramKind::Admin}) {
        ProgramInLanguage program(kind);
        ASSERT_TRUE(program.Started()) << program.Error().toStdString();
        QStringList stayedOpen;
        std::set<QString> escaped;
        for (const WindowOpening& opening : EveryWindow()) {
            const QString name = QLatin1String(opening.Window);
            if (opening.Program != kind)
                continue;
            // Windows in notDialogs count neither as escaped nor as stayed open.
            if (notDialogs.count(name)) {
                opening.Open(program); // on the way to the others
                continue;
            }
            // The box count before the opening tells the callback whether Escape on dlgUpload
            // raised a question box. In that case the dialog staying visible counts as answered.
            const int boxesBefore = program.BoxesShown;
            // Dialogs answered while they run are handled in this callback; windows still open
            // when Open returns are handled by the loop below.
            program.WhenShown(name, [&, name](QDialog& dialog) {
                escaped.insert(name);
                QWidget* focus = dialog.focusWidget();
                // Escape goes to the focused child if there is one, as a real key press would.
                QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
                const bool asked =
                    name == QLatin1String("dlgUpload") && program.BoxesShown > boxesBefore;
                if (dialog.isVisible() && !asked)
                    stayedOpen << name;
            });
            EXPECT_TRUE(opening.Open(program)) << opening.Window;
            // Modeless windows left open are found among the top-level widgets by name and sent
            // Escape the same way.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->objectName() == name) {
                    QWidget* focus = window->focusWidget();
                    QTest::keyClick(focus ? focus : window, Qt::Key_Escape);
                    escaped.insert(name);
                    if (window->isVisible())
                        stayedOpen << name;
                }
            // A window reached neither way was never shown, which fails on its own.
            EXPECT_TRUE(escaped.count(name)) << opening.Window << " was not shown";
        }
        EXPECT_EQ(stayedOpen, QStringList());
    }
}

// Types into the dialog's field that has the focus, replacing what it holds.
void TypeOver(QDialog& dialog, const QString& text)
{
    // Ctrl+A selects what the field holds, so the typed text replaces it.
    QWidget* field = dialog.focusWidget();
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The logon dialog answered with keys alone: the login, Tab, the password, Return.
void AnswerLogonWithKeys(ProgramInLanguage& program, const QString& login, const QString& password)
{
    program.WhenShown(QStringLiteral("dlgLogon"), [login, password](QDialog& dialog) {
        // Lets the dialog finish placing its focus before the focus is checked.
        QCoreApplication::processEvents();
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), "UsernameEdit");
        TypeOver(dialog, login);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget()->objectName(), "PasswordEdit");
        // The labels' letters lead to their fields.
        dialog.activateWindow();
        // Label letters only act in an active window, so the dialog is activated and awaited
        // before they are pressed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Starting from the password field, Alt with the user name label's letter must move the
        // focus back to the user name field, and then the password label's letter must move it on
        // to the password field.
        for (const auto& [label, field] :
             {std::pair{"lblUserName", "UsernameEdit"}, std::pair{"lblPassword", "PasswordEdit"}}) {
            const QKeySequence key = KeyOf(dialog.findChild<QLabel*>(QLatin1String(label))->text());
            ASSERT_FALSE(key.isEmpty()) << label;
            PressLetter(*dialog.focusWidget(), key, Qt::AltModifier);
            EXPECT_EQ(dialog.focusWidget()->objectName(), field);
        }
        // The label loop ends on the password field, so the password is typed there and Return
        // accepts the dialog.
        TypeOver(dialog, password);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
}

// Chooses the entry of the open menu by its underlined letter.
void ChooseByLetter(const char* entryName)
{
    // Only the popup open at the moment is searched, so a menu must have been opened before this
    // call.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> entries = menu->actions();
    // Entries are matched by object name and not by caption, so this works in any language.
    const auto entry = std::find_if(entries.begin(), entries.end(), [entryName](QAction* a) {
        return a->objectName() == QLatin1String(entryName);
    });
    ASSERT_NE(entry, entries.end()) << entryName;
    const QKeySequence key = KeyOf((*entry)->text());
    ASSERT_FALSE(key.isEmpty()) << (*entry)->text().toStdString();
    // Inside an open menu a plain letter chooses the entry, so no modifier is sent.
    PressLetter(*menu, key, Qt::NoModifier);
}

TEST(AdministrationByKeys, F10OpensTheMenuAndLogOnIsReachedByItsLetter)
{
    ProgramInLanguage program(ProgramKind::Admin);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    QMainWindow& main = program.MainWindow();
    ASSERT_NO_FATAL_FAILURE(Activate(main));
    // The answer is registered before anything shows the logon dialog; it runs when choosing the
    // Log on entry opens it.
    AnswerLogonWithKeys(program, QStringLiteral("ADMIN"), QStringLiteral("admin"));

    // F10 must open the first menu of the bar, whose object name is checked.
    QTest::keyClick(&main, Qt::Key_F10);
    auto* first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(first, nullptr) << "F10 opens no menu";
    EXPECT_EQ(first->objectName(), "mnuDb");
    // Connected afterwards shows that the logon answered by keys really succeeded.
    ASSERT_NO_FATAL_FAILURE(ChooseByLetter("mnuConnect"));

    EXPECT_TRUE(program.WasShown(QStringLiteral("dlgLogon")));
    EXPECT_TRUE(Program().frmArchParameters->Connected());
}

TEST(AdministrationByKeys, TabReachesTheLogOnButtonAndReturnPressesIt)
{
    ProgramInLanguage program(ProgramKind::Admin);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    QMainWindow& main = program.MainWindow();
    ASSERT_NO_FATAL_FAILURE(Activate(main));
    AnswerLogonWithKeys(program, QStringLiteral("ADMIN"), QStringLiteral("admin"));

    // When nothing has the focus, keys go to the main window, so Tab always has a receiver.
    const auto focused = [&main] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : static_cast<QWidget*>(&main);
    };
    // At most 12 Tabs are pressed, so a focus chain that never reaches btnConnect ends instead of
    // looping forever.
    for (int tabs = 0; tabs < 12 && focused()->objectName() != "btnConnect"; ++tabs)
        QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused()->objectName(), "btnConnect");
    QTest::keyClick(focused(), Qt::Key_Return);

    EXPECT_TRUE(program.WasShown(QStringLiteral("dlgLogon")));
    EXPECT_TRUE(Program().frmArchParameters->Connected());
}

// Return presses the button with the focus, as Space does, also where it is not the window's
// default: a user tabs to Exit and presses Return.
TEST(ButtonsByKeys, ReturnPressesTheFocusedButtonNotTheDefault)
{
    QDialog dialog;
    QPushButton* exit = vardomel::NamedButton("btnCancel", "Exit", &dialog);
    QPushButton* save = vardomel::NamedButton("btnPost", "OK", &dialog);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(exit);
    layout->addWidget(save);
    // Save is the dialog's default button, so Return would press it if the focused Exit did not
    // take the key.
    save->setDefault(true);
    int exits = 0;
    int saves = 0;
    QObject::connect(exit, &QPushButton::clicked, [&exits] { ++exits; });
    QObject::connect(save, &QPushButton::clicked, [&saves] { ++saves; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();

    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Return);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(saves, 0);
    // With Exit disabled, Return sent to the dialog must not press it.
    exit->setEnabled(false);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(exits, 1) << "a disabled button is not pressed";
}

// A key held down sends repeated presses: the button is pressed once, by Return as by Space.
TEST(ButtonsByKeys, AKeyHeldDownPressesTheFocusedButtonOnce)
{
    QDialog dialog;
    QPushButton* push = vardomel::NamedButton("btnNew", "New", &dialog);
    // The policy lets the tool button hold the keyboard focus for the presses below.
    auto* tool = new QToolButton(&dialog);
    tool->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(push);
    layout->addWidget(tool);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();

    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{push, tool}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            int presses = 0;
            // The connection is made for each button and key pair and removed afterwards, so each
            // pair counts only its own clicks.
            const auto counted =
                QObject::connect(button, &QAbstractButton::clicked, [&presses] { ++presses; });
            button->setFocus();
            // One real press, three presses flagged as auto-repeat by the last QKeyEvent argument,
            // then one release. The button must report a single click for the whole sequence.
            QTest::sendKeyEvent(QTest::KeyAction::Press, button, key, QString(), Qt::NoModifier);
            for (int repeat = 0; repeat < 3; ++repeat) {
                QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(button, &repeated);
            }
            QTest::sendKeyEvent(QTest::KeyAction::Release, button, key, QString(),
                                Qt::NoModifier);
            QObject::disconnect(counted);
            EXPECT_EQ(presses, 1) << button->metaObject()->className() << " key " << key;
        }
    }
}

// After Log off the keys wait on Connect, in both programs.
TEST(LogOffByKeys, TheKeysAreOnConnectAfterwards)
{
    for (const ProgramKind kind : {ProgramKind::Client, ProgramKind::Admin}) {
        ProgramInLanguage program(kind);
        ASSERT_TRUE(program.Started()) << program.Error().toStdString();
        if (kind == ProgramKind::Client)
            program.LogOn("MANAGER", "keller1");
        else
            program.LogOn("ADMIN", "admin");
        // The program logs on first, so Log off has a connection to end.
        ASSERT_TRUE(Program().frmArchParameters->Connected());
        program.MainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program.MainWindow()));

        program.LogOff();
        ASSERT_FALSE(Program().frmArchParameters->Connected());
        // The application's focus widget is read, so no focus at all gives an empty name and fails
        // the check.
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), "btnConnect")
            << (kind == ProgramKind::Client ? "client" : "administration");
    }
}

TEST(ClientByKeys, F10OpensTheFirstMenuAndLogOnIsReachedWithAlt)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    QMainWindow& main = program.MainWindow();
    ASSERT_NO_FATAL_FAILURE(Activate(main));

    QTest::keyClick(&main, Qt::Key_F10);
    auto* first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(first, nullptr) << "F10 opens no menu";
    // The opened menu's action must be the bar's first title.
    EXPECT_EQ(first->menuAction(), main.menuBar()->actions().front());
    CloseMenus(*main.menuBar());

    QAction* connect = main.findChild<QAction*>(QStringLiteral("mniConnect"));
    ASSERT_NE(connect, nullptr);
    QMenu* holder = nullptr;
    // The menu holding mniConnect is found wherever it sits in the bar, so it can be opened by its
    // own Alt letter.
    for (QAction* title : main.menuBar()->actions())
        if (title->menu() && title->menu()->actions().contains(connect))
            holder = title->menu();
    ASSERT_NE(holder, nullptr);
    // The logon answer is registered before the entry is chosen, since choosing it shows the
    // dialog.
    AnswerLogonWithKeys(program, QStringLiteral("MANAGER"), QStringLiteral("keller1"));
    ASSERT_EQ(OpenWithAlt(main, *holder->menuAction()), holder);
    ASSERT_NO_FATAL_FAILURE(ChooseByLetter("mniConnect"));
    EXPECT_TRUE(Program().frmArchParameters->Connected());
    EXPECT_EQ(main.focusWidget(), main.findChild<QWidget*>(QStringLiteral("trvFolders")))
        << "after the logon the keys do not reach the folder tree";
}

// Exit is reached by the same letter in both programs, the desktop's usual one.
TEST(ExitByKeys, ExitIsXInBothPrograms)
{
    for (const auto& [kind, name] :
         {std::pair{ProgramKind::Client, "mniExit"}, std::pair{ProgramKind::Admin, "mnuExit"}}) {
        ProgramInLanguage program(kind);
        ASSERT_TRUE(program.Started()) << program.Error().toStdString();
        program.SwitchLanguage(0);
        QMainWindow& main = program.MainWindow();
        auto* exit = main.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(exit, nullptr) << name;
        QMenu* menu = nullptr;
        for (QAction* title : main.menuBar()->actions())
            if (title->menu() && title->menu()->actions().contains(exit))
                menu = title->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0)); // its letters are chosen as it opens
        // The menu's entries are marked only as it opens, so the caption is read while it is
        // shown; language 0 was set so the English caption applies.
        EXPECT_EQ(exit->text(), "E&xit") << name;
        menu->hide();
    }
}

// Where Tab moves the focus from the named control of the dialog.
QString AfterTab(QDialog& dialog, const char* from)
{
    // A missing control gives "no" and its name, so the comparison fails with a message that names
    // it.
    auto* control = dialog.findChild<QWidget*>(QLatin1String(from));
    if (!control)
        return QStringLiteral("no ") + QLatin1String(from);
    // Focus is set as if it arrived by Tab, and the Tab is sent to whatever widget took the focus,
    // which can be a child of the control.
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    QWidget* focus = dialog.focusWidget();
    // The focus may land on an unnamed inner widget or one Qt names with a qt_ prefix, so the walk
    // climbs to the nearest owner with a name of its own. An empty result means none was found
    // below the dialog.
    for (QWidget* owner = focus; owner && owner != &dialog; owner = owner->parentWidget())
        if (!owner->objectName().isEmpty() && !owner->objectName().startsWith(QLatin1String("qt_")))
            return owner->objectName();
    return QString();
}

TEST(TabOrder, GoesDownAndAcrossTheAccessAndSearchWindows)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(program.SelectDemoDocument());

    QString afterTree;
    // The callback runs while the window is shown and keeps only the result, which is checked
    // after Trigger returns.
    program.WhenShown(QStringLiteral("frmAssingments"), [&afterTree](QDialog& dialog) {
        afterTree = AfterTab(dialog, "trvFolders");
    });
    ASSERT_TRUE(program.Trigger("mniAssingments"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("frmAssingments")));
    EXPECT_FALSE(afterTree.isEmpty());
    EXPECT_NE(afterTree, "btnRefrash") << "the panels beside the tree are passed over";
    EXPECT_NE(afterTree, "trvFolders");

    QString afterLayouts;
    program.WhenShown(QStringLiteral("frmEQsearch"), [&afterLayouts](QDialog& dialog) {
        afterLayouts = AfterTab(dialog, "cbxLayouts");
    });
    ASSERT_TRUE(program.Trigger("mniFind"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("frmEQsearch")));
    EXPECT_EQ(afterLayouts, "GridView");
}

TEST(TemplateChooserByKeys, ArrowKeysPickATemplateAndReturnAccepts)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(Program().frmArchParameters->Connected());

    bool okAfterArrows = false;
    int kind = 0;
    int id = -1;
    int result = -1;
    program.WhenShown(QStringLiteral("dlgNewTemplt"), [&](QDialog& dialog) {
        // The dialog shown under this name is the template chooser, so the cast reaches its
        // controls and result fields.
        auto& chooser = static_cast<TdlgNewTemplt&>(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        chooser.cbxActKind->setFocus();
        QTest::keyClick(chooser.cbxActKind, Qt::Key_Down); // "Folder from Template list"
        ASSERT_TRUE(chooser.lbxTemplates->isVisible());
        ASSERT_GT(chooser.lbxTemplates->count(), 0);
        // No template is current yet, so OK must be disabled; after the arrow keys in the list it
        // must be enabled.
        EXPECT_FALSE(chooser.btnOk->isEnabled());
        QTest::keyClick(chooser.cbxActKind, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chooser.lbxTemplates);
        // Down and Up move through the list by arrow keys alone, leaving a template current.
        QTest::keyClick(chooser.lbxTemplates, Qt::Key_Down);
        QTest::keyClick(chooser.lbxTemplates, Qt::Key_Up);
        okAfterArrows = chooser.btnOk->isEnabled();
        // Return in the list must accept the dialog, and the result values are copied out while
        // the dialog still exists.
        QTest::keyClick(chooser.lbxTemplates, Qt::Key_Return);
        kind = chooser.ResultKind;
        id = chooser.ResultId;
        result = chooser.result();
    });
    // The callback above is registered first; the folder is selected before mniNewFolder is
    // triggered, and that shows the chooser.
    ASSERT_TRUE(program.SelectDemoFolder());
    ASSERT_TRUE(program.Trigger("mniNewFolder"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("dlgNewTemplt")));
    EXPECT_TRUE(okAfterArrows);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(kind, 23);
    EXPECT_GT(id, 0);
}

} // namespace
