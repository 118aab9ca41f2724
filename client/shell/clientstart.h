#pragma once

#include "client/common/startup.h"
#include "client/shell/ufrmARCHIVE.h"

#include <memory>

namespace vardomel {

// The client's start after its application object: the program objects, the splash window,
// the session holder and the main window, shown. Returns StartupOk with *window set, or the
// exit status to end with, after the message has been shown.
int StartClient(ProgramStartup& startup, std::unique_ptr<TfrmARCHIVE>* window);

} // namespace vardomel
