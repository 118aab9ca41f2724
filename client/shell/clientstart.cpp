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
    windows->clipboard =
        std::make_unique<TfrmShowClip>(*program.frmArchParameters, *program.LvwSubs);
    WindowFactoriesOfProgram().Clipboard = ClipboardWindowFactory(windows->clipboard.get());

    // After the session cache and the session holder: the window's translation objects
    // work on their language list and language index.
    windows->main = std::make_unique<TfrmARCHIVE>();

    windows->main->show(); // its first showing closes the splash window
    return StartupOk;
}

} // namespace vardomel
