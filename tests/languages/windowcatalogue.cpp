/*
 * Lists, for the client and the admin program, each window the language tests open, paired with a
 * function that opens it on a running ProgramInLanguage and reports whether the opening steps
 * succeeded. Small helpers turn a command name, a demo folder or document selection, a window
 * factory, or a command of the domains window into such a function. EveryWindow builds the list
 * once and hands out that one vector, which callers filter by program kind.
 */
#include "windowcatalogue.h"

#include "admin/ufrmDomainAdm.h"
#include "client/common/program.h"
#include "client/common/uPics.h"
#include "client/dialogs/uDlgEnterPas.h"
#include "client/dialogs/uDlgTimePicker.h"
#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uFrmDocsOpend.h"
#include "client/dialogs/uFrmEditPayment.h"
#include "client/dialogs/uFrmSelectEmpl.h"
#include "client/shell/uWindowFactories.h"
#include "data/uArchParameters.h"
#include "platform/ui/modalseam.h"
#include "tools/mkarchive/demousers.h"

#include <QDir>

#include <memory>

using vardomel::Program;

namespace {

constexpr ProgramKind Client = ProgramKind::Client;
constexpr ProgramKind Admin = ProgramKind::Admin;

std::function<bool(ProgramInLanguage&)> Command(const char* name)
{
    // The name pointer is captured as it stands, so it must outlive the function; the string
    // literals of the catalogue do. The result is whatever Trigger reports.
    return [name](ProgramInLanguage& program) { return program.Trigger(name); };
}

std::function<bool(ProgramInLanguage&)> OnFolder(const char* name)
{
    return [name](ProgramInLanguage& program) {
        // The && stops early: when the demo folder cannot be selected, the command is never
        // triggered and the opening reports false.
        return program.SelectDemoFolder() && program.Trigger(name);
    };
}

std::function<bool(ProgramInLanguage&)> OnDocument(const char* name)
{
    return [name](ProgramInLanguage& program) {
        return program.SelectDemoDocument() && program.Trigger(name);
    };
}

// A window another window makes for one use, made as that window makes it (owner given).
template <typename MakeWindow> std::function<bool(ProgramInLanguage&)> Made(MakeWindow make)
{
    // The main window is passed as owner, and the unique_ptr destroys the window as soon as
    // ModalSeam::Run returns. This always reports true, so whether the window appeared is judged
    // by the caller, for example through WasShown.
    return [make](ProgramInLanguage& program) {
        const auto window = make(&program.MainWindow());
        vardomel::ModalSeam::Run(*window);
        return true;
    };
}

// A window the domains window opens for the demo domain, through its own command.
std::function<bool(ProgramInLanguage&)>
FromDomainsWindow(void (vardomel::admin::TfrmDomainAdm::*command)())
{
    return [command](ProgramInLanguage& program) {
        // The handler is registered before mnuDomains is triggered, so it runs once the domains
        // dialog is shown. It reloads the demo domain first, so the member command opens its
        // window for that domain from inside the dialog.
        program.WhenShown(QStringLiteral("frmDomainAdm"), [command](QDialog& dialog) {
            // The cast assumes that the dialog shown under the name frmDomainAdm is a
            // TfrmDomainAdm.
            auto& domains = static_cast<vardomel::admin::TfrmDomainAdm&>(dialog);
            domains.Reload(vardomel::mkarchive::kDemoDomainId);
            (domains.*command)();
        });
        return program.Trigger("mnuDomains");
    };
}

TfrmArchParameters& Cache()
{
    return *Program().frmArchParameters;
}

// Shown when the program starts.
std::function<bool(ProgramInLanguage&)> AlreadyOpen()
{
    return [](ProgramInLanguage&) { return true; };
}

std::function<bool(ProgramInLanguage&)> LogOnAs(const char* login, const char* password)
{
    return [login, password](ProgramInLanguage& program) {
        program.LogOn(login, password);
        // Success is read from the connection state, not from LogOn, so a refused log-on makes
        // this opening report false.
        return Cache().Connected();
    };
}

WindowFactories& Factories()
{
    return WindowFactoriesOfProgram();
}

std::vector<WindowOpening> MakeCatalogue()
{
    using vardomel::admin::TfrmDomainAdm;
    // Client entries come first and then admin entries. Each group begins with its main window,
    // which AlreadyOpen counts as opened without any step.
    return {
        {Client, "frmARCHIVE", AlreadyOpen()},
        {Client, "AboutBox", Command("mniHelp")},
        {Client, "dlgLogon", LogOnAs("MANAGER", "keller1")},
        {Client, "frmShowClip", Command("mniShowClplist")},
        {Client, "frmBrlndVewer", OnDocument("mniQwickView")},
        {Client, "frmEditEss", OnDocument("mniUpdElem")},
        {Client, "dlgTimePicker",
         Made([](QWidget* owner) { return std::make_unique<TdlgTimePicker>(owner); })},
        {Client, "dlgEnterPas",
         Made([](QWidget* owner) { return std::make_unique<TdlgEnterPas>(owner); })},
        {Client, "frmAssingments", OnDocument("mniAssingments")},
        {Client, "frmSelectEmpl", Made([](QWidget* owner) {
             return std::make_unique<TfrmSelectEmpl>(Cache(), *Program().frmPics,
                                                     *Program().LvwSubs, owner);
         })},
        {Client, "frmViewSettings", Command("mniSetViewer")},
        {Client, "frmEmpAdmin", Command("mniEmpAdmin")},
        {Client, "frmEQsearch", OnDocument("mniFind")},
        {Client, "frmPayments", Command("btnPayments")},
        {Client, "frmEditPayment", Made([](QWidget* owner) {
             return std::make_unique<TfrmEditPayment>(Cache(), *Program().lpkgArch,
                                                      *Program().LvwSubs, owner);
         })},
        {Client, "dlgNewTemplt", OnFolder("mniNewFolder")},
        {Client, "dlgsave", OnFolder("mniExport")},
        {Client, "frmDB2explor",
         [](ProgramInLanguage& program) {
             // The export starts from the cache's current folder and targets a path inside the
             // system temp directory.
             Factories().BatchExport(program.MainWindow(), Cache().CurrentFolder,
                                     QDir::temp().filePath(QStringLiteral("not-exported")));
             return true;
         }},
        {Client, "frmExplor2DB",
         [](ProgramInLanguage& program) {
             // The import is started on the cache's current folder with an empty brace-initialised
             // last argument.
             Factories().BatchImport(program.MainWindow(), Cache().CurrentFolder, {});
             return true;
         }},
        {Client, "frmSaveDoc", OnDocument("mniSaveBody")},
        {Client, "dlgUpload", Made([](QWidget* owner) {
             return std::make_unique<TdlgUpload>(*Program().Dbpack, owner);
         })},
        {Client, "frmDocsOpend",
         [](ProgramInLanguage& program) {
             TfrmDocsOpend::Run(Cache(), *Program().LvwSubs, &program.MainWindow());
             return true;
         }},
        {Client, "dlgChngPass", Command("mniChngPas")},
        {Client, "frmTemlateSys", Command("mniTemplates")},

        {Admin, "frmARCHIVE", AlreadyOpen()},
        {Admin, "AboutBox", Command("mnuHelp")},
        {Admin, "dlgLogon", LogOnAs("ADMIN", "admin")},
        {Admin, "frmLibrAdm", Command("mnuLibraries")},
        {Admin, "frmDomainAdm", Command("mnuDomains")},
        {Admin, "frmPlanEdit", FromDomainsWindow(&TfrmDomainAdm::btnPlanEditClick)},
        {Admin, "frmCustInfo", FromDomainsWindow(&TfrmDomainAdm::btnCustomerClick)},
        {Admin, "frmPayments", FromDomainsWindow(&TfrmDomainAdm::btnPaymentsClick)},
        {Admin, "frmEmpAdmin", Command("mnuUsers")},
        {Admin, "dlgChngPass", Command("mnuChngPas")},
        {Admin, "frmViewSettings", Command("mnuSetViewer")},
        {Admin, "frmTemlateSys", Command("mnuTemplates")},
    };
}

} // namespace

const std::vector<WindowOpening>& EveryWindow()
{
    // As a function-local static, the catalogue is built on the first call only. Every later call
    // returns the same vector, so its functions and captured names are shared by all tests.
    static const std::vector<WindowOpening> catalogue = MakeCatalogue();
    return catalogue;
}
