/*
 * Runs a dialog modally through one process-wide handler, falling back to QDialog::exec when the
 * handler is empty; both guards below span the whole run.
 */
#include "platform/ui/modalseam.h"

#include "platform/ui/windowfocus.h"

#include <QDialog>

namespace vardomel::ModalSeam {
namespace {

Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

int Run(QDialog& dialog)
{
    const OpenerFocus returnTo;
    const InFrontOfStayOnTopWindows inFront(dialog);
    // A test handler replaces exec but still runs inside both guards.
    if (const Handler& handler = CurrentHandler())
        return handler(dialog);
    return dialog.exec();
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace vardomel::ModalSeam
