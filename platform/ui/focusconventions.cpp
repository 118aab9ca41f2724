#include "platform/ui/focusconventions.h"

#include "platform/ui/accessiblenames.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace vardomel {
namespace {

// +1 for the next page, -1 for the previous one, 0 for a key that switches no page.
int PageStepOf(const QKeyEvent& key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return 0;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

QTabWidget* InnermostTabWidget(QWidget* widget)
{
    for (QWidget* around = widget; around && !around->isWindow(); around = around->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(around))
            return tabs;
    return nullptr;
}

// The next enabled page in the direction, round the end; -1 when there is no other.
int NeighbourPage(const QTabWidget& tabs, int step)
{
    const int count = tabs.count();
    for (int moved = 1; moved < count; ++moved) {
        const int page = ((tabs.currentIndex() + step * moved) % count + count) % count;
        if (tabs.isTabEnabled(page) && tabs.isTabVisible(page))
            return page;
    }
    return -1;
}

// The page's first control that Tab reaches, else the tab bar.
void FocusPage(QTabWidget& tabs)
{
    QWidget* page = tabs.currentWidget();
    for (QWidget* next = page ? page->nextInFocusChain() : nullptr; next && next != page;
         next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next))
            break;
        if (next->isVisibleTo(page) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    tabs.tabBar()->setFocus(Qt::TabFocusReason);
}

bool SwitchPage(QWidget& focus, int step)
{
    QTabWidget* tabs = InnermostTabWidget(&focus);
    if (!tabs)
        return false;
    const int page = NeighbourPage(*tabs, step);
    if (page < 0)
        return true; // one page: nothing to switch to, and the key does nothing else
    tabs->setCurrentIndex(page);
    FocusPage(*tabs);
    return true;
}

class FocusConventions : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            NameByHint(*watched);
        else if (event->type() == QEvent::Show && IsWindow(*watched))
            NameControlsForScreenReaders(static_cast<QWidget&>(*watched));
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            return SwitchesPage(*watched, static_cast<QKeyEvent&>(*event));
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsWindow(const QObject& watched)
    {
        const auto* widget = qobject_cast<const QWidget*>(&watched);
        return widget && widget->isWindow() && widget->windowType() != Qt::ToolTip &&
               widget->windowType() != Qt::Popup;
    }

    // The key reaches the control with the focus first; only there is it taken.
    static bool SwitchesPage(QObject& watched, QKeyEvent& key)
    {
        const int step = PageStepOf(key);
        auto* focus = qobject_cast<QWidget*>(&watched);
        if (step == 0 || !focus || focus != QApplication::focusWidget())
            return false;
        if (!InnermostTabWidget(focus))
            return false;
        if (key.type() == QEvent::ShortcutOverride) {
            key.accept(); // no shortcut of the window takes the key first
            return true;
        }
        return SwitchPage(*focus, step);
    }

    // A tool button's name follows its hint, unless the window named it otherwise.
    static void NameByHint(QObject& watched)
    {
        auto* button = qobject_cast<QToolButton*>(&watched);
        if (!button)
            return;
        const QVariant named = button->property(kNamedByHint);
        if (!button->accessibleName().isEmpty() &&
            (!named.isValid() || named.toString() != button->accessibleName()))
            return;
        button->setAccessibleName(button->toolTip());
        button->setProperty(kNamedByHint, button->toolTip());
    }

    static constexpr const char* kNamedByHint = "vardomelNamedByHint";
};

} // namespace

void InstallFocusConventions(QApplication& application)
{
    application.installEventFilter(new FocusConventions(&application)); // the application owns it
}

} // namespace vardomel
