// VardomelClient: the archive's client program.

#include "client/common/startup.h"
#include "client/shell/clientstart.h"
#include "platform/core/programfolder.h"
#include "platform/ui/keyboardconventions.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display.
    if (const int status =
            vardomel::HandleCommandLine(argc, argv, QStringLiteral("VardomelClient"));
        status >= 0)
        return status;
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    vardomel::InstallWidgetMessageBoxes();
    vardomel::InstallKeyboardConventions(application);

    vardomel::ProgramStartup startup(vardomel::ProgramFolder::ForRunningProgram(),
                                     ProductIdentity::Client());
    vardomel::ClientWindows windows;
    if (const int status = vardomel::StartClient(startup, &windows);
        status != vardomel::StartupOk)
        return status;
    return application.exec();
}
