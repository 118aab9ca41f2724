// VardomelAdmin: the archive's administration program.

#include "admin/adminidentity.h"
#include "admin/uAdminWindowFactories.h"
#include "admin/ufrmARCHIVE.h"
#include "client/common/startup.h"
#include "platform/core/programfolder.h"
#include "platform/ui/applicationtitle.h"
#include "platform/ui/keyboardconventions.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display.
    if (const int status = vardomel::HandleCommandLine(argc, argv, QStringLiteral("VardomelAdmin"));
        status >= 0)
        return status;
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    vardomel::InstallWidgetMessageBoxes();
    vardomel::InstallKeyboardConventions(application);

    // Image lists, local data, data modules, archive lock, table files, working folders.
    vardomel::ProgramStartup startup(vardomel::ProgramFolder::ForRunningProgram(),
                                     vardomel::admin::AdminProductIdentity());
    if (const int status = startup.CreateProgramObjects(); status != vardomel::StartupOk)
        return status;

    startup.ShowSplash(); // shows, paints and lets the pending window messages run once
    vardomel::SetApplicationTitle(QStringLiteral("Vardomel-Admin"));

    // The session holder, the archive operations object, the session cache and the package
    // facade. This program has no viewer window and no clipboard window.
    startup.CreateSessionHolderAndDbpack();
    vardomel::SetApplicationTitle(QStringLiteral("Vardomel Administration"));

    vardomel::admin::InstallAdministrationWindows();

    // After the session cache and the session holder, as in the client: the window's
    // translation objects work on their language list and language index.
    auto frmARCHIVE = std::make_unique<vardomel::admin::TfrmARCHIVE>();

    frmARCHIVE->show(); // its first showing closes the splash window
    return application.exec();
}
