// VardomelAdmin: the archive's administration program.

#include "admin/adminidentity.h"
#include "admin/ufrmARCHIVE.h"
#include "client/shell/startup.h"
#include "platform/core/programfolder.h"
#include "platform/ui/applicationtitle.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display.
    if (vardomel::PrintUsageWhenAsked(argc, argv, QStringLiteral("VardomelAdmin")))
        return 0;
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    vardomel::InstallWidgetMessageBoxes();

    vardomel::ProgramStartup startup(vardomel::ProgramFolder::ForRunningProgram(),
                                     vardomel::admin::AdminProductIdentity());
    if (const int status = startup.CreateProgramObjects(); status != vardomel::StartupOk)
        return status;

    startup.ShowSplash(); // shows, paints and lets the pending window messages run once
    vardomel::SetApplicationTitle(QStringLiteral("Vardomel-Admin"));

    auto frmARCHIVE = std::make_unique<vardomel::admin::TfrmARCHIVE>();

    startup.CreateSessionHolderAndDbpack();

    // Still to come, in this order: the title "Vardomel Administration"; frmArchParameters (the
    // session cache); the program-wide TlpkgArch. The administration program has no viewer window
    // and no clipboard window.

    frmARCHIVE->show(); // its first showing closes the splash window
    return application.exec();
}
