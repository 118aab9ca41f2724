#include "client/shell/clientstart.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "client/dialogs/uDlgsave.h"
#include "client/dialogs/uFrmAssingments.h"
#include "client/dialogs/uFrmDB2explor.h"
#include "client/dialogs/uFrmEQsearch.h"
#include "client/dialogs/uFrmEditEss.h"
#include "client/dialogs/uFrmEmpAdmin.h"
#include "client/dialogs/uFrmExplor2DB.h"
#include "client/dialogs/uFrmPayments.h"
#include "client/dialogs/uFrmViewSettings.h"
#include "client/shell/uWindowFactories.h"
#include "client/templates/uFrmTemlateSys.h"
#include "platform/ui/applicationtitle.h"

namespace vardomel {

int StartClient(ProgramStartup& startup, ClientWindows* windows)
{
    // Image lists, local data, data modules, archive lock, table files, working folders.
    if (const int status = startup.CreateProgramObjects(); status != StartupOk)
        return status;

    startup.ShowSplash();
    SetApplicationTitle(QStringLiteral("Vardomel"));

    startup.CreateSessionHolderAndDbpack();

    WindowFactoriesOfProgram().PropertyEditor = PropertyEditorFactory();
    WindowFactoriesOfProgram().AccessManagement = AccessManagementFactory();
    WindowFactoriesOfProgram().Users = EmpAdminOpener();
    WindowFactoriesOfProgram().ViewerSettings = ViewerSettingsFactory();
    WindowFactoriesOfProgram().Search = SearchWindowFactory();
    WindowFactoriesOfProgram().Payments = OpenPaymentsWindow;
    WindowFactoriesOfProgram().ChooseTargetFolder = ChooseTargetFolderFactory();
    WindowFactoriesOfProgram().NewFromTemplate = NewFromTemplateFactory();
    WindowFactoriesOfProgram().PasteTemplate = TemplatePasteFactory();
    WindowFactoriesOfProgram().BatchExport = BatchExportFactory();
    WindowFactoriesOfProgram().BatchImport = BatchImportFactory();
    WindowFactoriesOfProgram().Templates = TemplatesWindowOpener();

    // The one viewer of the program, before the main window takes the factories.
    ProgramObjects& program = Program();
    windows->viewer = std::make_unique<TfrmBrlndVewer>(*program.frmArchParameters,
                                                       *program.lpkgArch, *program.AboutBox);
    WindowFactoriesOfProgram().Viewer = ViewerWindowFactory(windows->viewer.get());
    // The clipboard window lists its entries through the main window's translation objects, so
    // it is made once they exist: at the main window's first call for it (a translation while
    // the main window starts) or right after the main window.
    const auto clipboard = [windows]() -> ClipboardWindow* {
        ProgramObjects& objects = Program();
        if (!windows->clipboard && objects.frmArchParameters && objects.LvwSubs)
            windows->clipboard =
                std::make_unique<TfrmShowClip>(*objects.frmArchParameters, *objects.LvwSubs);
        return windows->clipboard.get();
    };
    WindowFactoriesOfProgram().Clipboard = clipboard;

    // After the session cache and the session holder: the window's translation objects
    // work on their language list and language index.
    windows->main = std::make_unique<TfrmARCHIVE>();
    clipboard();

    windows->main->show(); // its first showing closes the splash window
    return StartupOk;
}

} // namespace vardomel
