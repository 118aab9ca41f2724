#include "client/shell/clientstart.h"

#include "client/dialogs/uFrmEditEss.h"
#include "client/shell/uWindowFactories.h"
#include "platform/ui/applicationtitle.h"

namespace vardomel {

int StartClient(ProgramStartup& startup, std::unique_ptr<TfrmARCHIVE>* window)
{
    // Image lists, local data, data modules, archive lock, table files, working folders.
    if (const int status = startup.CreateProgramObjects(); status != StartupOk)
        return status;

    startup.ShowSplash();
    SetApplicationTitle(QStringLiteral("Vardomel"));

    startup.CreateSessionHolderAndDbpack();

    WindowFactoriesOfProgram().PropertyEditor = PropertyEditorFactory();

    // After the session cache and the session holder: the window's translation objects
    // work on their language list and language index.
    *window = std::make_unique<TfrmARCHIVE>();

    // Still to come: the viewer frmBrlndVewer and the clipboard window frmShowClip, each
    // published in vardomel::Program().

    (*window)->show(); // its first showing closes the splash window
    return StartupOk;
}

} // namespace vardomel
