#include "platform/ui/windowfocus.h"

#include <QApplication>

namespace vardomel {
namespace {

bool StaysOnTop(const QWidget& window)
{
    return window.windowFlags() & Qt::WindowStaysOnTopHint;
}

bool IsOrdinaryWindow(const QWidget& window)
{
    return window.windowType() != Qt::ToolTip && window.windowType() != Qt::Popup;
}

// Another dialog still runs in front of the window: it keeps the keys.
bool IsBlockedByAnotherModal(const QWidget& window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != &window;
}

} // namespace

QWidget* StayOnTopWindow()
{
    if (QWidget* active = QApplication::activeWindow(); active && StaysOnTop(*active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && StaysOnTop(*window) && IsOrdinaryWindow(*window))
            return window;
    return nullptr;
}

OpenerFocus::OpenerFocus() : opener_(QApplication::activeWindow())
{
    if (opener_)
        focus_ = opener_->focusWidget();
}

OpenerFocus::~OpenerFocus()
{
    if (!opener_ || !opener_->isVisible() || IsBlockedByAnotherModal(*opener_))
        return;
    opener_->activateWindow();
    if (focus_ && focus_->window() == opener_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

InFrontOfStayOnTopWindows::InFrontOfStayOnTopWindows(QWidget& dialog) : dialog_(&dialog)
{
    if (StaysOnTop(dialog) || dialog.isVisible() || !StayOnTopWindow())
        return;
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    raised_ = true;
}

InFrontOfStayOnTopWindows::~InFrontOfStayOnTopWindows()
{
    if (raised_ && dialog_ && !dialog_->isVisible())
        dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

} // namespace vardomel
