#pragma once

#include "client/common/startup.h"
#include "client/dialogs/uFrmBrlndVewer.h"
#include "client/shell/uFrmShowClip.h"
#include "client/shell/ufrmARCHIVE.h"

#include <memory>

namespace vardomel {

// The client's long-lived windows. The main window is declared last, so it goes first: it
// holds the factories that reach the viewer and the clipboard.
struct ClientWindows
{
    std::unique_ptr<TfrmBrlndVewer> viewer;
    std::unique_ptr<TfrmShowClip> clipboard;
    std::unique_ptr<TfrmARCHIVE> main;
};

// The client's start after its application object: the program objects, the splash window,
// the session holder, the window factories, the viewer and the main window, shown. Returns
// StartupOk with *windows set, or the exit status to end with, after the message has been
// shown.
int StartClient(ProgramStartup& startup, ClientWindows* windows);

} // namespace vardomel
