#pragma once

#include <functional>

class QDialog;

namespace vardomel {

// Running a window modally. Windows call ModalSeam::Run instead of QDialog::exec, so that
// tests can answer a dialog (set its fields, press a button) without an event loop. A dialog
// run so opens in front of the windows that stay on top, and afterwards the keys go back to
// the window that was active before it.
namespace ModalSeam {

// Returns the dialog's result (QDialog::Accepted or QDialog::Rejected, or what the
// installed handler returns).
using Handler = std::function<int(QDialog& dialog)>;

int Run(QDialog& dialog);
// An empty handler restores the real QDialog::exec.
void Install(Handler handler);

} // namespace ModalSeam
} // namespace vardomel
