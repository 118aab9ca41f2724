// Every window of both programs by Tab and Shift+Tab: from the first control, each press moves
// on, every enabled control is reached, no control keeps the focus for more presses than it has
// cells, and the walk comes back to where it started. Ctrl+Tab and Ctrl+PgDn switch the pages
// of a tab widget from inside a grid, and the focus goes back to the window that opened a
// dialog.

#include "tests/languages/programinlanguage.h"
#include "tests/languages/windowcatalogue.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "platform/ui/valuelisteditor.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QMainWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace {

// The control a focused widget belongs to: a cell editor's grid, a key/value grid's editor, a
// text field's combo or spin box, else the widget itself.
QWidget* ControlOf(QWidget* focus, const QWidget& window)
{
    if (!focus)
        return nullptr;
    QWidget* control = focus;
    for (QWidget* around = focus->parentWidget(); around && around != &window;
         around = around->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(around) || qobject_cast<QComboBox*>(around) ||
            qobject_cast<QAbstractSpinBox*>(around) ||
            qobject_cast<vardomel::ValueListEditor*>(around))
            control = around;
    }
    return control;
}

// The name a control is known by: its own, or the nearest named one around it.
QString NameOf(const QWidget* control, const QWidget& window)
{
    for (const QWidget* named = control; named && named != &window; named = named->parentWidget())
        if (!named->objectName().isEmpty() && !named->objectName().startsWith(QLatin1String("qt_")))
            return named->objectName();
    return control ? QString::fromLatin1(control->metaObject()->className()) : QString();
}

// The controls of the window that Tab should reach, in the order of its focus chain.
QList<QWidget*> ReachableControls(QWidget& window)
{
    QList<QWidget*> controls;
    for (QWidget* next = window.nextInFocusChain(); next && next != &window;
         next = next->nextInFocusChain()) {
        if (next->window() != &window || !next->isVisible() || !next->isEnabled() ||
            !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
            continue;
        QWidget* control = ControlOf(next, window);
        if (!controls.contains(control))
            controls << control;
    }
    return controls;
}

// How many presses of Tab a control may keep: one per cell it lets Tab visit, else one.
int CellsOf(QWidget& control)
{
    if (auto* date = qobject_cast<QDateTimeEdit*>(&control))
        return date->sectionCount(); // Tab moves through day, month and year first
    if (auto* editor = qobject_cast<vardomel::ValueListEditor*>(&control))
        return std::max(1, editor->RowCount() * 2);
    if (auto* view = qobject_cast<QAbstractItemView*>(&control); view && view->tabKeyNavigation())
        if (const QAbstractItemModel* model = view->model())
            return std::max(1, model->rowCount() * model->columnCount());
    return 1;
}

struct Walk
{
    QStringList Order;  // the controls reached, in order, each once per stay
    QStringList Faults; // what stopped the walk or what it found wrong
};

// Presses the key from the start until the focus is back there.
Walk WalkWith(QWidget& window, QWidget* start, Qt::Key key)
{
    Walk walk;
    const QList<QWidget*> controls = ReachableControls(window);
    if (controls.isEmpty()) {
        walk.Faults << QStringLiteral("no control takes the focus");
        return walk;
    }
    if (controls.size() == 1) { // Tab cannot but stay
        walk.Order << NameOf(controls.front(), window);
        return walk;
    }
    int limit = 3;
    for (QWidget* control : controls)
        limit += CellsOf(*control) + 1;

    start->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached = {start};
    // Controls disabled or hidden on the way (by a selection the focus made, by a command
    // state that follows the pane with the focus) need not be reached.
    std::set<QWidget*> excused;
    walk.Order << NameOf(start, window);
    QWidget* staying = start;
    int stay = 1;
    bool back = false;
    for (int press = 0; press < limit && !back; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != &window) {
            walk.Faults << QStringLiteral("the focus left the window after ") + walk.Order.last();
            return walk;
        }
        QTest::keyClick(focus, key);
        for (QWidget* candidate : controls)
            if (!candidate->isEnabled() || !candidate->isVisible())
                excused.insert(candidate);
        QWidget* control = ControlOf(QApplication::focusWidget(), window);
        if (control == staying) {
            if (++stay > CellsOf(*control)) {
                walk.Faults << NameOf(control, window) + QStringLiteral(" keeps the focus");
                return walk;
            }
            continue;
        }
        back = control == start;
        if (back)
            break;
        staying = control;
        stay = 1;
        reached.insert(control);
        walk.Order << NameOf(control, window);
    }
    if (!back)
        walk.Faults << QStringLiteral("the walk does not come back to ") + NameOf(start, window);
    for (QWidget* control : controls)
        if (!reached.count(control) && !excused.count(control))
            walk.Faults << NameOf(control, window) + QStringLiteral(" is not reached");
    return walk;
}

// The walks of the windows a keyboard user could not get through before, in reading order:
// each column from top to bottom, then the buttons at the bottom.
const std::map<QString, QStringList>& ExpectedWalks()
{
    static const std::map<QString, QStringList> walks = {
        {"frmEditEss",
         {"cbStatus", "cbxIcons", "ledMndatory", "edVersQty", "pgsAttrs", "ledAtrbutes",
          "btnCancel"}},
        {"frmEmpAdmin",
         {"tvwDEPART", "pnlClip", "ledDpt", "btnnewDept", "btnUpdDept", "btnStrtRelocDep",
          "btnDelete", "ledEmp", "btNewE", "btnUpdateE", "btnStrtRelocEMP", "btnDelEmp", "ledUser",
          "btnSetUser", "btnRefrash", "btnCancel"}},
        {"frmDomainAdm",
         {"ledDpt", "ledEmp", "lbxLibs", "btnClear", "newDept", "ledUser", "btnRefrash", "btnUsage",
          "btnPayments", "btnPlanEdit", "btnCustomer", "btnCancel", "tvwDEPART"}},
        {"frmLibrAdm",
         {"tvwDEPART", "btnUsage", "btnNew", "btnRemove", "ledLibident", "ledIndex", "btnNewAttr",
          "btnDeletAttr", "btnRefrash", "btnCancel"}},
        {"frmViewSettings",
         {"lvwFileTypes", "btnNewExtent", "btnDelShowType", "pgsEditors", "ledViewers", "btnAdd",
          "btnDelViewer", "btnCancel"}},
        {"frmSelectEmpl",
         {"tvwDEPART", "pnlEmplList", "lvwEMPLOYEES", "ledEmp", "btUpdGroup", "btnCancel"}},
        {"frmExplor2DB", {"lvwDirFiles", "btnStartUpl", "memLog", "btnCancel"}},
    };
    return walks;
}

// Both walks of a shown window; the forward one is written out for the record.
QStringList FaultsOfBothWalks(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {window.objectName() + QStringLiteral(" never became active")};
    QCoreApplication::processEvents();
    // The first control: the one the window gives the keys to when it opens.
    const QList<QWidget*> controls = ReachableControls(window);
    QWidget* first = ControlOf(window.focusWidget(), window);
    if (!controls.contains(first))
        first = controls.value(0);
    const Walk forward = WalkWith(window, first, Qt::Key_Tab);
    const Walk backward = WalkWith(window, first, Qt::Key_Backtab);
    std::printf("Tab walk %s: %s\n", qPrintable(window.objectName()),
                qPrintable(forward.Order.join(QStringLiteral(", "))));
    QStringList faults;
    for (const QString& fault : forward.Faults)
        faults << window.objectName() + QStringLiteral(" (Tab): ") + fault;
    for (const QString& fault : backward.Faults)
        faults << window.objectName() + QStringLiteral(" (Shift+Tab): ") + fault;
    if (const auto expected = ExpectedWalks().find(window.objectName());
        expected != ExpectedWalks().end() && forward.Order != expected->second)
        faults << window.objectName() + QStringLiteral(": Tab goes ") +
                      forward.Order.join(QStringLiteral(", "));
    if (forward.Faults.isEmpty() && backward.Faults.isEmpty()) {
        QStringList reversed(backward.Order.rbegin(), backward.Order.rend());
        reversed.prepend(reversed.takeLast()); // both start at the first control
        // Buttons that follow a selection the focus made may be reached one way only.
        const auto common = [](const QStringList& walk, const QStringList& other) {
            QStringList kept;
            for (const QString& control : walk)
                if (other.contains(control))
                    kept << control;
            return kept;
        };
        if (common(reversed, forward.Order) != common(forward.Order, reversed))
            faults << window.objectName() + QStringLiteral(": Shift+Tab goes ") +
                          backward.Order.join(QStringLiteral(", "));
    }
    return faults;
}

class TabWalk : public ::testing::TestWithParam<ProgramKind>
{
};

TEST_P(TabWalk, EveryWindowIsWalkedByTabAndShiftTabAndNoControlKeepsTheFocus)
{
    ProgramInLanguage program(GetParam());
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    const char* logOn = GetParam() == ProgramKind::Client ? "mniConnect" : "mnuConnect";
    QStringList faults;
    std::set<QString> walked;
    const auto walkIn = [&](QWidget& window) {
        walked.insert(window.objectName());
        faults += FaultsOfBothWalks(window);
    };
    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam())
            continue;
        const QString name = QLatin1String(opening.Window);
        SCOPED_TRACE(opening.Window);
        if (name == QLatin1String("dlgLogon")) {
            program.WhenShown(name, walkIn); // refused here, then answered by the opening
            program.Trigger(logOn);
        } else {
            program.WhenShown(name, walkIn);
        }
        EXPECT_TRUE(opening.Open(program));
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == name && !walked.count(name)) {
                walkIn(*window);
                break; // the walk may have closed other windows
            }
        EXPECT_TRUE(walked.count(name)) << opening.Window << " was not walked";
    }
    // The main window again, with a session and its panes.
    QMainWindow& main = program.MainWindow();
    main.setObjectName(QStringLiteral("frmARCHIVE-logged-on"));
    faults += FaultsOfBothWalks(main);
    main.setObjectName(QStringLiteral("frmARCHIVE"));
    EXPECT_EQ(faults, QStringList());
}

std::string ProgramName(const ::testing::TestParamInfo<ProgramKind>& info)
{
    return info.param == ProgramKind::Client ? "Client" : "Admin";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TabWalk,
                         ::testing::Values(ProgramKind::Client, ProgramKind::Admin), ProgramName);

// The property window's attributes grid has rows: Ctrl+Tab and Ctrl+PgDn switch to the
// Signatures page from inside it, Ctrl+Shift+Tab and Ctrl+PgUp back, and the focus goes with
// the page.
TEST(TabPagesByKeys, ControlTabAndControlPageKeysSwitchThePageFromInsideAGrid)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(program.SelectDemoDocument());

    struct Press
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int PageAfter;
    };
    const Press presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    QStringList seen;
    program.WhenShown(QStringLiteral("frmEditEss"), [&](QDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pgsAttrs"));
        auto* attributes = dialog.findChild<vardomel::ValueListEditor*>("ledAtrbutes");
        ASSERT_TRUE(pages && attributes);
        ASSERT_GT(attributes->RowCount(), 0) << "the demo document has attributes";
        for (const Press& press : presses) {
            if (pages->currentIndex() == 0) {
                attributes->Grid()->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(attributes->SetCurrentRow(0));
            }
            QTest::keyClick(QApplication::focusWidget(), press.Key, press.Modifiers);
            QWidget* focus = QApplication::focusWidget();
            seen << QStringLiteral("%1 in %2")
                        .arg(pages->currentIndex())
                        .arg(focus && pages->currentWidget()->isAncestorOf(focus) ? "page"
                                                                                  : "elsewhere");
            ASSERT_EQ(pages->currentIndex(), press.PageAfter);
        }
    });
    ASSERT_TRUE(program.Trigger("mniUpdElem"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("frmEditEss")));
    EXPECT_EQ(seen, QStringList({"1 in page", "0 in page", "1 in page", "0 in page"}));
}

// After a dialog, the window that opened it is active again and its control has the keys.
TEST(FocusAfterADialog, GoesBackToTheOpenerAndItsControl)
{
    for (const auto& [kind, command] : {std::pair{ProgramKind::Client, "mniChngPas"},
                                        std::pair{ProgramKind::Admin, "mnuChngPas"}}) {
        ProgramInLanguage program(kind);
        ASSERT_TRUE(program.Started()) << program.Error().toStdString();
        QMainWindow& main = program.MainWindow();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QList<QWidget*> controls = ReachableControls(main);
        ASSERT_FALSE(controls.isEmpty());
        QWidget* control = controls.back();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);

        program.WhenShown(QStringLiteral("dlgChngPass"), [](QDialog& dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        });
        ASSERT_TRUE(program.Trigger(command));
        ASSERT_TRUE(program.WasShown(QStringLiteral("dlgChngPass")));
        EXPECT_EQ(QApplication::activeWindow(), &main);
        EXPECT_EQ(QApplication::focusWidget(), control) << NameOf(control, main).toStdString();
    }
}

// What is wrong with the names of the window's tool buttons: each is named by its hint, in the
// language shown, so that a screen reader says what the picture means.
QStringList ToolButtonNameFaults(QWidget& window)
{
    QStringList faults;
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        // Qt's own parts of a control (a calendar's month arrows) are Qt's to name.
        if (!button->isVisibleTo(&window) || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString name = window.objectName() + QLatin1Char('/') + NameOf(button, window);
        if (button->toolTip().isEmpty() && button->text().isEmpty() &&
            button->accessibleName().isEmpty())
            faults << name + QStringLiteral(" has no hint, caption or name");
        else if (!button->toolTip().isEmpty() && button->accessibleName() != button->toolTip())
            faults << name + QStringLiteral(" is named \"") + button->accessibleName() +
                          QStringLiteral("\", its hint is \"") + button->toolTip() + u'"';
    }
    return faults;
}

class ToolButtonNames : public ::testing::TestWithParam<ProgramKind>
{
};

TEST_P(ToolButtonNames, EveryToolButtonIsNamedByItsHintInTheLanguageShown)
{
    ProgramInLanguage program(GetParam());
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(1); // German: the names follow the translated hints
    QStringList faults = ToolButtonNameFaults(program.MainWindow());
    std::set<QString> checked;
    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam())
            continue;
        const QString name = QLatin1String(opening.Window);
        program.WhenShown(name, [&](QDialog& dialog) {
            checked.insert(name);
            faults += ToolButtonNameFaults(dialog);
        });
        EXPECT_TRUE(opening.Open(program)) << opening.Window;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == name && !checked.count(name)) {
                checked.insert(name);
                faults += ToolButtonNameFaults(*window);
            }
    }
    faults += ToolButtonNameFaults(program.MainWindow()); // with a session
    EXPECT_GE(checked.size(), 10u);
    EXPECT_EQ(faults, QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ToolButtonNames,
                         ::testing::Values(ProgramKind::Client, ProgramKind::Admin), ProgramName);

} // namespace
