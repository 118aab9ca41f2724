// VardomelClient: the archive's client program.

#include "client/shell/clientstart.h"
#include "platform/core/programfolder.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    vardomel::InstallWidgetMessageBoxes();

    vardomel::ProgramStartup startup(vardomel::ProgramFolder::ForRunningProgram(),
                                     ProductIdentity::Client());
    std::unique_ptr<TfrmARCHIVE> frmARCHIVE;
    if (const int status = vardomel::StartClient(startup, &frmARCHIVE);
        status != vardomel::StartupOk)
        return status;
    return application.exec();
}
