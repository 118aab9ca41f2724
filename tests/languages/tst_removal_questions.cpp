#include "programinlanguage.h"

#include "admin/ufrmDomainAdm.h"
#include "admin/ufrmLibrAdm.h"
#include "client/common/program.h"
#include "client/dialogs/uFrmAssingments.h"
#include "client/dialogs/uFrmEmpAdmin.h"
#include "client/dialogs/uFrmSaveDoc.h"
#include "data/uArchParameters.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/demousers.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace Box = vardomel::MessageBoxSeam;
using vardomel::Program;

constexpr int kAnna = 201; // an employee of the demo domain with a login
constexpr int kMainLibrary = 11;

struct ShownBox
{
    QString Text;
    int Type;
    int Buttons;
};

// One removal (or overwrite) of one program, done as its window does it; Run returns the name
// of what it removes (the name the question shows), empty when the way there was blocked.
struct Removal
{
    ProgramKind Program;
    const char* What;
    std::function<QString(ProgramInLanguage&)> Run;
    // The question, %1 standing for the name; nullptr when the removal asks nothing.
    const char* Question;
    int Type;       // of the question's box
    int KeepButton; // the button that keeps everything, the default of the question
};

TfrmArchParameters& Cache()
{
    return *Program().frmArchParameters;
}

void Press(QWidget& window, const char* button)
{
    auto* control = window.findChild<QAbstractButton*>(QLatin1String(button));
    ASSERT_NE(control, nullptr) << button;
    control->click();
}

bool SelectNode(QWidget& window, RecordKind kind, int id)
{
    auto* tree = window.findChild<vardomel::TwoPictureTree*>(QStringLiteral("tvwDEPART"));
    QTreeWidgetItem* node = tree ? tree->FindItem({static_cast<int>(kind), id}) : nullptr;
    return node && tree->SelectItem(node);
}

// Runs step in the window of that name once a command of the main window opened it; the
// name step returns.
QString InWindow(ProgramInLanguage& program, const char* command, const char* window,
                 const std::function<QString(QDialog&)>& step)
{
    QString name;
    program.WhenShown(QLatin1String(window), [&](QDialog& dialog) { name = step(dialog); });
    program.Trigger(command);
    return name;
}

// The users window with the employee selected, and one of its removals pressed.
std::function<QString(ProgramInLanguage&)> OnEmployee(int id, void (TfrmEmpAdmin::*removal)())
{
    return [=](ProgramInLanguage& program) {
        return InWindow(program, "mniEmpAdmin", "frmEmpAdmin", [=](QDialog& dialog) {
            auto& users = static_cast<TfrmEmpAdmin&>(dialog);
            if (!SelectNode(users, RecordKind::Employee, id))
                return QString();
            const QString name = users.SelectedEmployee.EMPSHRTNAME.str();
            (users.*removal)();
            return name;
        });
    };
}

// The domains window with the demo domain selected, and one of its removals pressed.
std::function<QString(ProgramInLanguage&)>
OnDemoDomain(void (vardomel::admin::TfrmDomainAdm::*removal)())
{
    return [=](ProgramInLanguage& program) {
        return InWindow(program, "mnuDomains", "frmDomainAdm", [=](QDialog& dialog) {
            auto& domains = static_cast<vardomel::admin::TfrmDomainAdm&>(dialog);
            domains.Reload(vardomel::mkarchive::kDemoDomainId);
            const QString name = domains.SelectedDomain().DEPTSHRT.str();
            (domains.*removal)();
            return name;
        });
    };
}

// Delete on the demo folder, or on its first document, from the client's main window.
std::function<QString(ProgramInLanguage&)> DeleteFromTheDemoFolder(bool document)
{
    return [document](ProgramInLanguage& program) {
        if (!(document ? program.SelectDemoDocument() : program.SelectDemoFolder()))
            return QString();
        const QString name = document ? Cache().CurrentDocument.DOCCODELOCAL.str()
                                      : Cache().CurrentFolder.FOLDCODE.str();
        program.Trigger("mniDeleteFLD");
        return name;
    };
}

// The drawer Correspondence downgraded in the access window opened on the demo document.
QString DowngradeADrawer(ProgramInLanguage& program)
{
    const TFOLDER* drawer =
        OpenFolderPath(Cache(), {QStringLiteral("Main library"), QStringLiteral("NORDA"),
                                 QStringLiteral("Correspondence")});
    if (!drawer || !program.SelectDemoDocument())
        return {};
    const int drawerId = drawer->FOLDID;
    return InWindow(program, "mniAssingments", "frmAssingments", [drawerId](QDialog& access) {
        auto* tree = access.findChild<vardomel::TwoPictureTree*>(QStringLiteral("trvFolders"));
        QTreeWidgetItem* node = tree->FindItem({static_cast<int>(RecordKind::Folder), drawerId});
        auto* downgrade = access.findChild<QAbstractButton*>(QStringLiteral("btnRemoveGrp"));
        if (!node || !tree->SelectItem(node) || !downgrade->isEnabled())
            return QString();
        const QString name = static_cast<TfrmAssingments&>(access).Access().SelectedFolder.FOLDCODE;
        downgrade->click();
        EXPECT_FALSE(downgrade->isEnabled()) << "still a drawer";
        return name;
    });
}

// The demo document downloaded onto a file that is there already.
QString DownloadOverAFile(ProgramInLanguage& program)
{
    if (!program.SelectDemoDocument())
        return {};
    return InWindow(program, "mniSaveBody", "frmSaveDoc", [](QDialog& dialog) {
        auto& download = static_cast<TfrmSaveDoc&>(dialog);
        QFile existing(download.TargetFile());
        if (!existing.open(QIODevice::WriteOnly))
            return QString();
        existing.close();
        download.btnCreateClick();
        return download.TargetFile();
    });
}

// A new plan, deleted in the plans window the domains window opens.
QString DeleteNewPlan(ProgramInLanguage& program)
{
    QString name;
    program.WhenShown(QStringLiteral("frmPlanEdit"), [&](QDialog& plans) {
        plans.findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Basic"));
        Press(plans, "btnNewFolder");
        name = QStringLiteral("Basic");
        Press(plans, "btnDeleteFLD");
    });
    OnDemoDomain (&vardomel::admin::TfrmDomainAdm::btnPlanEditClick)(program);
    return name;
}

QString DeleteNewLibrary(ProgramInLanguage& program)
{
    return InWindow(program, "mnuLibraries", "frmLibrAdm", [](QDialog& dialog) {
        auto& libraries = static_cast<vardomel::admin::TfrmLibrAdm&>(dialog);
        libraries.btnNewClick();
        const QString name = libraries.SelectedLibrary().FOLDCODE.str();
        libraries.btnRemoveClick();
        return name;
    });
}

QString DeleteFirstAttributeOfTheMainLibrary(ProgramInLanguage& program)
{
    return InWindow(program, "mnuLibraries", "frmLibrAdm", [](QDialog& dialog) {
        auto& libraries = static_cast<vardomel::admin::TfrmLibrAdm&>(dialog);
        auto* attributes =
            libraries.findChild<vardomel::ValueListEditor*>(QStringLiteral("ledIndex"));
        if (!SelectNode(libraries, RecordKind::Folder, kMainLibrary) ||
            !attributes->SetCurrentRow(0))
            return QString();
        const QString name = libraries.SelectedAttribute().PARANAME.str();
        libraries.btnDeletAttrClick();
        return name;
    });
}

// The removals of both programs and what each asks (the questions before deleting a layout
// or a template are checked by the tests of the grid tools and of the templates window).
const std::vector<Removal>& EveryRemoval()
{
    using vardomel::admin::TfrmDomainAdm;
    static const std::vector<Removal> removals = {
        {ProgramKind::Client, "Delete document", DeleteFromTheDemoFolder(true),
         "You are about to delete Document \"%1\"", Box::Warning, Box::Abort},
        {ProgramKind::Client, "Delete folder", DeleteFromTheDemoFolder(false),
         "You are about to delete Drawer/Folder \"%1\"", Box::Warning, Box::Abort},
        {ProgramKind::Client, "Download onto an existing file", DownloadOverAFile,
         "File \"%1\"\n\rexists. Override?", Box::Information, Box::No},
        {ProgramKind::Client, "Delete employee",
         OnEmployee(vardomel::mkarchive::kDemoEmployeeWithoutLoginId,
                    &TfrmEmpAdmin::btnDelEmpClick),
         nullptr, 0, 0},
        {ProgramKind::Client, "Dismiss user", OnEmployee(kAnna, &TfrmEmpAdmin::btnDropUserClick),
         nullptr, 0, 0},
        {ProgramKind::Client, "Downgrade to Folder", DowngradeADrawer, nullptr, 0, 0},
        {ProgramKind::Admin, "Unregister domain manager",
         OnDemoDomain(&TfrmDomainAdm::btnDropUserClick), nullptr, 0, 0},
        {ProgramKind::Admin, "Delete domain", OnDemoDomain(&TfrmDomainAdm::btnDeleteClick),
         "You are about to delete domain \"%1\"", Box::Warning, Box::No},
        {ProgramKind::Admin, "Delete plan", DeleteNewPlan, nullptr, 0, 0},
        {ProgramKind::Admin, "Delete library", DeleteNewLibrary,
         "You are about to delete library \"%1\"", Box::Warning, Box::Abort},
        {ProgramKind::Admin, "Delete attribute", DeleteFirstAttributeOfTheMainLibrary,
         "You are about to delete attribute \"%1\"", Box::Warning, Box::Abort},
    };
    return removals;
}

class RemovalQuestions : public ::testing::TestWithParam<ProgramKind>
{
};

// Each removal asks exactly its question, with Yes and the button that keeps everything as
// the default, or asks nothing at all. Every question is answered as if closed.
TEST_P(RemovalQuestions, AskTheirOwnQuestionWithTheKeepingButtonAsDefaultOrNothing)
{
    ProgramInLanguage program(GetParam());
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    if (GetParam() == ProgramKind::Client)
        program.LogOn("MANAGER", "keller1");
    else
        program.LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache().Connected());
    std::vector<ShownBox> boxes;
    Box::Install([&boxes](const QString& text, int type, int buttons) {
        boxes.push_back({text, type, buttons});
        return buttons & Box::No ? int(Box::AnswerNo) : int(Box::AnswerAbort);
    });

    for (const Removal& removal : EveryRemoval()) {
        if (removal.Program != GetParam())
            continue;
        SCOPED_TRACE(removal.What);
        boxes.clear();
        const QString name = removal.Run(program);
        ASSERT_FALSE(name.isEmpty()) << "the removal could not be reached";
        std::vector<ShownBox> questions;
        for (const ShownBox& box : boxes)
            if (box.Buttons & Box::Yes)
                questions.push_back(box);
        if (!removal.Question) {
            EXPECT_TRUE(questions.empty()) << questions.front().Text.toStdString();
            continue;
        }
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].Text.toStdString(),
                  QString::fromLatin1(removal.Question).arg(name).toStdString());
        EXPECT_EQ(questions[0].Type, removal.Type);
        EXPECT_EQ(questions[0].Buttons, Box::Yes | removal.KeepButton |
                                            Box::DefaultButton(Box::Button(removal.KeepButton)));
    }
}

// A removal question's buttons are Qt's own, in the language chosen, and follow when the
// language changes again.
TEST(RemovalQuestionButtons, FollowTheLanguageChosen)
{
    constexpr int kEnglish = 0;
    constexpr int kGerman = 1;
    ASSERT_TRUE(QtCatalogueInstalled(kGerman));
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(Cache().Connected());
    QStringList buttons;
    Box::Install([&buttons](const QString& text, int type, int answers) {
        if (answers & Box::Yes)
            buttons = ButtonCaptions(text, type, answers);
        return int(Box::AnswerAbort);
    });
    const struct
    {
        int Language;
        QStringList Buttons;
    } cases[] = {
        {kGerman, {QStringLiteral("Ja"), QStringLiteral("Abbrechen")}},
        {kEnglish, {QStringLiteral("Yes"), QStringLiteral("Abort")}},
    };
    for (const auto& languageCase : cases) {
        SCOPED_TRACE(languageCase.Language);
        program.SwitchLanguage(languageCase.Language);
        buttons.clear();
        ASSERT_FALSE(DeleteFromTheDemoFolder(true)(program).isEmpty());
        buttons.sort();
        QStringList expected = languageCase.Buttons;
        expected.sort();
        EXPECT_EQ(buttons.join(QLatin1Char('/')).toStdString(),
                  expected.join(QLatin1Char('/')).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RemovalQuestions,
                         ::testing::Values(ProgramKind::Client, ProgramKind::Admin),
                         [](const ::testing::TestParamInfo<ProgramKind>& info) {
                             return std::string(info.param == ProgramKind::Client ? "Client"
                                                                                  : "Admin");
                         });

} // namespace
