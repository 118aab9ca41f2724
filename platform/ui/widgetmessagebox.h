#pragma once

#include <QString>

#include <memory>

class QMessageBox;

namespace vardomel {

// Installs the windows' shared message box and plain notice into MessageBoxSeam: a
// QMessageBox with the icon of the dialog type and the requested buttons. Closing the box
// without pressing a button (close button, Escape) answers as MessageBoxSeam does with no
// box: Cancel, else Abort, else No, else OK, never Yes. A box belongs to the program's active
// window (or, with none, to a shown window that stays on top), stays on top itself while any
// window of the program does, and takes the keys, so that it is never hidden behind them. When
// it is gone, the keys go back to the window that was active before it.
//
// With the environment variable VARDOMEL_NONINTERACTIVE=1 no box is shown: the text is
// written to standard error and the box answers as if closed. Scripts and tests that run
// the programs use this.
void InstallWidgetMessageBoxes();

// The box InstallWidgetMessageBoxes shows for these arguments, built but not shown.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, int dialogType, int buttons);

// The answer (MessageBoxSeam::Answer) given for a box with these buttons that is closed
// without pressing one.
int ClosedMessageBoxAnswer(int buttons);

// True when VARDOMEL_NONINTERACTIVE asks for no boxes.
bool NonInteractiveMode();

} // namespace vardomel
