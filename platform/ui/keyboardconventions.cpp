#include "platform/ui/keyboardconventions.h"

#include "platform/ui/focusconventions.h"
#include "platform/ui/listconventions.h"
#include "platform/ui/mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace vardomel {
namespace {

QMenuBar* MenuBarOf(QWidget& window)
{
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (bar->window() == &window && bar->isVisible())
            return bar;
    return nullptr;
}

bool OpenFirstMenu(QWidget& window)
{
    QMenuBar* bar = MenuBarOf(window);
    if (!bar)
        return false;
    for (QAction* action : bar->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            bar->setFocus(Qt::MenuBarFocusReason);
            bar->setActiveAction(action);
            return true;
        }
    return false;
}

class KeyboardConventions : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            Shown(*static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (IsPlainF10(key))
                return OpenMenuBar();
            if (IsPlainReturn(key))
                return PressFocusedButton(*watched, key.isAutoRepeat());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Shown(QWidget& widget)
    {
        if (auto* menu = qobject_cast<QMenu*>(&widget))
            Mnemonics::AssignMenu(*menu);
        else if (widget.isWindow() && widget.windowType() != Qt::ToolTip &&
                 widget.windowType() != Qt::Popup) {
            Mnemonics::AssignWindow(widget);
            // Again once the window's own show handling has set its captions.
            QMetaObject::invokeMethod(
                &widget, [&widget] { Mnemonics::AssignWindow(widget); }, Qt::QueuedConnection);
        }
    }

    static bool IsPlainF10(const QKeyEvent& key)
    {
        return key.key() == Qt::Key_F10 && !(key.modifiers() & ~Qt::KeypadModifier);
    }

    static bool IsPlainReturn(const QKeyEvent& key)
    {
        return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
               !(key.modifiers() & ~Qt::KeypadModifier);
    }

    // A tool or push button with the focus answers Return as Space, whether or not it is the
    // window's default button: once per press, a key held down presses it no more.
    static bool PressFocusedButton(QObject& watched, bool repeated)
    {
        QAbstractButton* button = qobject_cast<QToolButton*>(&watched);
        if (!button)
            button = qobject_cast<QPushButton*>(&watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        if (!repeated)
            button->click();
        return true;
    }

    static bool OpenMenuBar()
    {
        if (QApplication::activePopupWidget())
            return false;
        QWidget* window = QApplication::activeWindow();
        return window && OpenFirstMenu(*window);
    }
};

} // namespace

void InstallKeyboardConventions(QApplication& application)
{
    application.installEventFilter(
        new KeyboardConventions(&application)); // the application owns it
    InstallFocusConventions(application);
    InstallListConventions(application);
}

} // namespace vardomel
