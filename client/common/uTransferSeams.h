#pragma once

#include <functional>

class TDbpack;
class TfrmArchParameters;
class TlpkgArch;

// Puts the transfer progress dialog behind the facade's transfers: each one runs in a
// TdlgUpload owned by the program's active window, with the session cache's busy flag set
// around the copy and the facade's log-off behind the dialog's Cancel. Called once at
// start-up, right after the facade is created; the three objects live as long as the program.
//
// The opened-documents window the log-off shows is installed by LogonRoad, which holds the
// translation object that window needs.
void InstallTransferDialogs(TlpkgArch& package, TfrmArchParameters& cache, TDbpack& dbpack);

// Run once after a transfer's Cancel has ended the session, when the command that started the
// transfer has returned; the main window installs it to show the logged-off state. An empty
// handler removes it.
void SetTransferLogOffHandler(std::function<void()> handler);
