// VardomelClient: the archive's client program.

#include "client/common/program.h"
#include "client/common/startup.h"
#include "client/dialogs/uFrmAssingments.h"
#include "client/dialogs/uFrmBrlndVewer.h"
#include "client/dialogs/uFrmEditEss.h"
#include "client/dialogs/uFrmEmpAdmin.h"
#include "client/dialogs/uFrmViewSettings.h"
#include "client/shell/ufrmARCHIVE.h"
#include "platform/core/programfolder.h"
#include "platform/ui/applicationtitle.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display.
    if (vardomel::PrintUsageWhenAsked(argc, argv, QStringLiteral("VardomelClient")))
        return 0;
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    vardomel::InstallWidgetMessageBoxes();

    // Image lists, local data, data modules, archive lock, table files, working folders.
    vardomel::ProgramStartup startup(vardomel::ProgramFolder::ForRunningProgram(),
                                     ProductIdentity::Client());
    if (const int status = startup.CreateProgramObjects(); status != vardomel::StartupOk)
        return status;

    startup.ShowSplash();
    vardomel::SetApplicationTitle(QStringLiteral("Vardomel"));

    startup.CreateSessionHolderAndDbpack();

    WindowFactoriesOfProgram().PropertyEditor = PropertyEditorFactory();
    WindowFactoriesOfProgram().AccessManagement = AccessManagementFactory();
    WindowFactoriesOfProgram().Users = EmpAdminOpener();
    WindowFactoriesOfProgram().ViewerSettings = ViewerSettingsFactory();

    // The one viewer of the program, before the main window takes the factories.
    vardomel::ProgramObjects& program = vardomel::Program();
    auto frmBrlndVewer = std::make_unique<TfrmBrlndVewer>(*program.frmArchParameters,
                                                          *program.lpkgArch, *program.AboutBox);
    WindowFactoriesOfProgram().Viewer = ViewerWindowFactory(frmBrlndVewer.get());

    // After the session cache and the session holder: the window's translation objects
    // work on their language list and language index.
    auto frmARCHIVE = std::make_unique<TfrmARCHIVE>();

    // Still to come: the clipboard window frmShowClip.

    frmARCHIVE->show(); // its first showing closes the splash window
    return application.exec();
}
