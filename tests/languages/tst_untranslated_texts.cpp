#include "programinlanguage.h"
#include "windowcatalogue.h"

#include "admin/ufrmDomainAdm.h"
#include "data/uLangConsts.h"
#include "tools/mkarchive/demousers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kGerman = 1;

// The English text of a collected line "<" + text + ">=<" + text + ">".
QString TextOf(const QString& line)
{
    return line.mid(1, line.indexOf(QStringLiteral(">=<")) - 1);
}

// Texts the windows show as the archive or the user named them, which no dictionary can
// hold: the viewers grid's first key when nothing is registered and a field of the payment
// logs.
bool ShownAsNamed(const QString& text)
{
    return text == QLatin1String("Default ") || text == QLatin1String("Monthes");
}

void Press(QWidget& window, const char* button)
{
    if (auto* control = window.findChild<QAbstractButton*>(QLatin1String(button)))
        control->click();
    else
        ADD_FAILURE() << "no button " << button << " in " << window.objectName().toStdString();
}

// A step that makes a program show its messages: the questions before a removal and the
// refusals, each answered as closed.
struct MessageStep
{
    ProgramKind Program;
    const char* What;
    std::function<void(ProgramInLanguage&)> Run;
};

// Runs step inside the window of that name, opened from the main window's command.
std::function<void(ProgramInLanguage&)> InWindow(const char* command, const char* window,
                                                 std::function<void(QDialog&)> step)
{
    return [=](ProgramInLanguage& program) {
        program.WhenShown(QLatin1String(window), step);
        program.Trigger(command);
    };
}

// The domains window with the demo domain selected.
std::function<void(ProgramInLanguage&)> InDomainsWindow(std::function<void(QDialog&)> step)
{
    return InWindow("mnuDomains", "frmDomainAdm", [step](QDialog& dialog) {
        static_cast<vardomel::admin::TfrmDomainAdm&>(dialog).Reload(
            vardomel::mkarchive::kDemoDomainId);
        step(dialog);
    });
}

// Selects the first row or node of a list or tree whose first column reads text.
void SelectRow(QWidget& window, const char* list, const QString& text)
{
    auto* tree = window.findChild<QTreeWidget*>(QLatin1String(list));
    ASSERT_NE(tree, nullptr) << list;
    const auto rows = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(rows.isEmpty()) << text.toStdString();
    tree->setCurrentItem(rows.front());
}

// A command of the client's main window on the demo folder, or on its first document.
std::function<void(ProgramInLanguage&)> OnDemoFolder(const char* command)
{
    return [command](ProgramInLanguage& program) {
        if (program.SelectDemoFolder())
            program.Trigger(command);
    };
}

std::function<void(ProgramInLanguage&)> OnDemoDocument(const char* command)
{
    return [command](ProgramInLanguage& program) {
        if (program.SelectDemoDocument())
            program.Trigger(command);
    };
}

const std::vector<MessageStep>& EveryMessageStep()
{
    static const std::vector<MessageStep> steps = {
        {ProgramKind::Client, "delete a document", OnDemoDocument("mniDeleteFLD")},
        {ProgramKind::Client, "delete a folder", OnDemoFolder("mniDeleteFLD")},
        {ProgramKind::Client, "paste with an empty clipboard", OnDemoFolder("mniPasteFrmClplist")},
        {ProgramKind::Client, "storage of a folder", OnDemoFolder("mniUsage")},
        {ProgramKind::Client, "users: refusals",
         InWindow("mniEmpAdmin", "frmEmpAdmin",
                  [](QDialog& window) {
                      for (const char* button : {"btnDelEmp", "btnDropUser", "btnSetUser"})
                          Press(window, button);
                  })},
        {ProgramKind::Admin, "domains: removal and refusals", InDomainsWindow([](QDialog& window) {
             for (const char* button : {"btnDelete", "btnUsage", "btnSetUser"})
                 Press(window, button);
         })},
        {ProgramKind::Admin, "libraries: removals",
         InWindow("mnuLibraries", "frmLibrAdm",
                  [](QDialog& window) {
                      SelectRow(window, "tvwDEPART", QStringLiteral("Main library"));
                      for (const char* button : {"btnRemove", "btnUsage", "btnDeletAttr"})
                          Press(window, button);
                  })},
    };
    return steps;
}

// The caption of every window the program shows in the language, by window name: the windows
// run modally and those left open beside the main window. The main window's caption (the
// product and the computer) and the About window's (the product) are names, so not among them.
std::map<QString, QString> CaptionsOfEveryWindow(ProgramKind kind, int language)
{
    ProgramInLanguage program(kind);
    if (!program.Started()) {
        ADD_FAILURE() << program.Error().toStdString();
        return {};
    }
    program.SwitchLanguage(language);
    std::map<QString, QString> captions;
    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != kind)
            continue;
        opening.Open(program);
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != &program.MainWindow())
                captions[window->objectName()] = window->windowTitle();
    }
    captions.insert(program.ShownCaptions.begin(), program.ShownCaptions.end());
    captions.erase(QStringLiteral("AboutBox"));
    return captions;
}

class UntranslatedTexts : public ::testing::TestWithParam<ProgramRun>
{
};

// Every window of the program and its messages, in German: every text shown through the
// translation call has an entry in the German dictionary (which has the keys of the others).
TEST_P(UntranslatedTexts, NoTextOfAWindowOrAMessageMissesItsEntryInGerman)
{
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(GetParam().Language);
    ASSERT_EQ(program.LanguageIndex(), GetParam().Language);
    // The plans window shows the template plan's refusal when its delete is pressed.
    program.WhenShown(QStringLiteral("frmPlanEdit"), [](QDialog& window) {
        SelectRow(window, "lvwPlans", QStringLiteral("Domain profile"));
        Press(window, "btnDeleteFLD");
    });

    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam().Program)
            continue;
        SCOPED_TRACE(opening.Window);
        EXPECT_TRUE(opening.Open(program));
    }
    const int boxesOfWindows = program.BoxesShown;
    for (const MessageStep& step : EveryMessageStep()) {
        if (step.Program != GetParam().Program)
            continue;
        SCOPED_TRACE(step.What);
        step.Run(program);
    }
    EXPECT_GT(program.BoxesShown, boxesOfWindows) << "the steps showed no message";

    QStringList missing;
    for (const QString& line : program.LangConsts().UntranslatedTexts)
        if (!ShownAsNamed(TextOf(line)))
            missing.append(TextOf(line));
    EXPECT_TRUE(missing.isEmpty()) << "shown without an entry:\n\""
                                   << missing.join(QStringLiteral("\"\n\"")).toStdString() << "\"";

    // The boxes' buttons are Qt's own texts, from Qt's catalogue of the language.
    ASSERT_TRUE(QtCatalogueInstalled(GetParam().Language));
    EXPECT_TRUE(program.BoxButtons.contains(QStringLiteral("Ja"))) << "no question showed \"Ja\"";
    QStringList english;
    for (const QString& caption : program.BoxButtons)
        if (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Abort"),
                        QStringLiteral("Cancel")}
                .contains(caption))
            english.append(caption);
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty())
        << "buttons in English: " << english.join(QStringLiteral(", ")).toStdString();
}

// A window caption set as it stands, outside the translation call, shows the same in German as
// in English.
TEST_P(UntranslatedTexts, NoWindowKeepsItsEnglishCaptionInGerman)
{
    const std::map<QString, QString> english = CaptionsOfEveryWindow(GetParam().Program, 0);
    const std::map<QString, QString> german =
        CaptionsOfEveryWindow(GetParam().Program, GetParam().Language);
    ASSERT_FALSE(german.empty());
    QStringList untranslated;
    for (const auto& [window, caption] : german) {
        const auto inEnglish = english.find(window);
        if (!caption.isEmpty() && inEnglish != english.end() && inEnglish->second == caption)
            untranslated.append(window + QStringLiteral(": \"") + caption + QLatin1Char('"'));
    }
    EXPECT_TRUE(untranslated.isEmpty()) << "captions left in English:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, UntranslatedTexts,
                         ::testing::Values(ProgramRun{ProgramKind::Client, kGerman},
                                           ProgramRun{ProgramKind::Admin, kGerman}),
                         [](const ::testing::TestParamInfo<ProgramRun>& info) {
                             return NameOfRun(info.param);
                         });

// The footer under the payment grid counts the rows in the language shown.
TEST(PaymentGridFooter, CountsTheRowsInTheLanguageShown)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(kGerman);
    program.LogOn("MANAGER", "keller1");
    QString footer;
    program.WhenShown(QStringLiteral("frmPayments"), [&footer](QDialog& window) {
        if (auto* totals = window.findChild<QLabel*>(QStringLiteral("GridTotals")))
            footer = totals->text();
    });
    ASSERT_TRUE(program.Trigger("btnPayments"));
    EXPECT_TRUE(footer.startsWith(QStringLiteral("Zeilen: "))) << footer.toStdString();
}

} // namespace
