// VardomelClient: the archive's client program.

#include "client/dialogs/uDlgsave.h"
#include "client/dialogs/uFrmEQsearch.h"
#include "client/dialogs/uFrmEditEss.h"
#include "client/shell/program.h"
#include "client/shell/startup.h"
#include "client/shell/ufrmARCHIVE.h"
#include "platform/core/programfolder.h"
#include "platform/ui/applicationtitle.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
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
    WindowFactoriesOfProgram().Search = SearchWindowFactory();
    WindowFactoriesOfProgram().ChooseTargetFolder = ChooseTargetFolderFactory();

    // After the session cache and the session holder: the window's translation objects
    // work on their language list and language index.
    auto frmARCHIVE = std::make_unique<TfrmARCHIVE>();

    // Still to come: the viewer frmBrlndVewer and the clipboard window frmShowClip, each
    // published in vardomel::Program().

    frmARCHIVE->show(); // its first showing closes the splash window
    return application.exec();
}
