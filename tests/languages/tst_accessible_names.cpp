// Every window of both programs as a screen reader sees it: each control that takes the
// focus has a name to be read.

#include "programinlanguage.h"
#include "windowcatalogue.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Part of another control: a cell editor of a grid, the text field of a combo or spin box.
bool InsideAControl(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* around = widget.parentWidget(); around && around != &window;
         around = around->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(around) ||
            qobject_cast<const QComboBox*>(around) || qobject_cast<const QAbstractSpinBox*>(around))
            return true;
    return false;
}

// Shown when its window is, or when the page of a stack that holds it is chosen.
bool PartOfTheWindow(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* shown = &widget; shown && shown != &window; shown = shown->parentWidget())
        if (shown->isHidden() && !qobject_cast<const QStackedWidget*>(shown->parentWidget()))
            return false;
    return true;
}

bool TakesTheFocus(const QWidget& widget, const QWidget& window)
{
    return widget.window() == &window && (widget.focusPolicy() & Qt::TabFocus) &&
           !widget.focusProxy() && !InsideAControl(widget, window) &&
           PartOfTheWindow(widget, window);
}

QString NameOf(QWidget& control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// The controls of the window that take the focus and have no name to be read.
QStringList UnnamedControls(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* control : window.findChildren<QWidget*>())
        if (TakesTheFocus(*control, window) && NameOf(*control).isEmpty())
            unnamed << QStringLiteral("%1: %2 (%3)")
                           .arg(window.objectName(), control->objectName(),
                                QString::fromLatin1(control->metaObject()->className()));
    return unnamed;
}

class AccessibleNames : public ::testing::TestWithParam<ProgramRun>
{
};

TEST_P(AccessibleNames, EveryControlThatTakesTheFocusHasAName)
{
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(GetParam().Language);
    QStringList unnamed;
    std::set<QString> walked;
    const auto walkIn = [&](QWidget& window) {
        walked.insert(window.objectName());
        unnamed += UnnamedControls(window);
    };
    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam().Program)
            continue;
        const QString name = QLatin1String(opening.Window);
        SCOPED_TRACE(opening.Window);
        program.WhenShown(name, walkIn);
        if (name == QLatin1String("dlgLogon")) // walked here, then answered by the opening
            program.Trigger(GetParam().Program == ProgramKind::Client ? "mniConnect"
                                                                      : "mnuConnect");
        EXPECT_TRUE(opening.Open(program));
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == name && !walked.count(name)) {
                walkIn(*window);
                break;
            }
        EXPECT_TRUE(walked.count(name)) << opening.Window << " was not walked";
    }
    // The main window again, with a session and its panes.
    unnamed += UnnamedControls(program.MainWindow());
    unnamed.removeDuplicates();
    EXPECT_TRUE(unnamed.isEmpty()) << "without a name:\n"
                                   << unnamed.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, AccessibleNames,
                         ::testing::Values(ProgramRun{ProgramKind::Client, 1},
                                           ProgramRun{ProgramKind::Admin, 1}),
                         [](const ::testing::TestParamInfo<ProgramRun>& info) {
                             return NameOfRun(info.param);
                         });

// How a user opens the window of that name in the program.
const WindowOpening& OpeningOf(ProgramKind program, const char* window)
{
    for (const WindowOpening& opening : EveryWindow())
        if (opening.Program == program && QLatin1String(opening.Window) == QLatin1String(window))
            return opening;
    throw std::logic_error(window);
}

// A field is read by the caption of its label, and a list by the name its window gave it, in
// the language shown, also after the language changed while the window is shown.
TEST(ScreenReaderNames, AFieldIsReadByItsLabelInTheLanguageShown)
{
    constexpr int kGerman = 1;
    ProgramInLanguage admin(ProgramKind::Admin);
    ASSERT_TRUE(admin.Started()) << admin.Error().toStdString();
    admin.SwitchLanguage(kGerman);
    ASSERT_TRUE(OpeningOf(ProgramKind::Admin, "dlgLogon").Open(admin));
    QString company;
    admin.WhenShown(QStringLiteral("frmCustInfo"), [&company](QDialog& window) {
        if (auto* field = window.findChild<QWidget*>(QStringLiteral("EditCompany")))
            company = NameOf(*field);
    });
    ASSERT_TRUE(OpeningOf(ProgramKind::Admin, "frmCustInfo").Open(admin));
    EXPECT_EQ(company.toStdString(), "Firma");
}

TEST(ScreenReaderNames, FollowALanguageSwitchOfTheMainWindow)
{
    constexpr int kEnglish = 0;
    constexpr int kGerman = 1;
    ProgramInLanguage client(ProgramKind::Client);
    ASSERT_TRUE(client.Started()) << client.Error().toStdString();
    auto* folders = client.MainWindow().findChild<QWidget*>(QStringLiteral("trvFolders"));
    ASSERT_NE(folders, nullptr);
    client.SwitchLanguage(kGerman);
    EXPECT_EQ(NameOf(*folders).toStdString(), "Ordnerliste");
    client.SwitchLanguage(kEnglish);
    EXPECT_EQ(NameOf(*folders).toStdString(), "Folders");
}

} // namespace
