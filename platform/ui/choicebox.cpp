#include "platform/ui/choicebox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace vardomel {
namespace {

bool StepsThroughEntries(const QKeyEvent& key)
{
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool ClosesTheList(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_Up && modifiers == Qt::AltModifier);
}

class ChoiceKeys : public QObject
{
public:
    explicit ChoiceKeys(QComboBox& box) : QObject(&box), box_(box)
    {
        box.installEventFilter(this);
        // After the box's own list handling, so that this one sees the keys first.
        box.view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &box_ && event->type() == QEvent::Wheel)
            return true;
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == &box_ && StepsThroughEntries(key) && box_.isEnabled()) {
            box_.showPopup();
            return true;
        }
        if (watched == box_.view() && ClosesTheList(key)) {
            QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box_.view(), &choose);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox& box_;
};

} // namespace

void ChooseInOpenListOnly(QComboBox& box)
{
    new ChoiceKeys(box); // owned by the box
}

} // namespace vardomel
