/*
 * Builds named controls for dialogs: each maker sets the object name and the few properties the
 * dialogs rely on. The frame maker installs a layout on the window itself, so it suits a window
 * without one.
 */
#include "platform/ui/namedwidgets.h"

#include <QIcon>
#include <QVBoxLayout>

namespace vardomel {

QFrame* NamedFrameFilling(const char* name, QWidget& window)
{
    // The layout becomes the window's own; zero margins let the frame reach every edge.
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(&window);
    frame->setObjectName(QLatin1String(name));
    outer->addWidget(frame);
    return frame;
}

QLabel* NamedLabel(const char* name, const char* caption, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* NamedEdit(const char* name, bool masked, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    // A push button inside a QDialog is auto-default by default and would take Enter whenever it
    // has the focus, so both flags are cleared.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QToolButton* NamedSpeedButton(const char* name, const char* hint, QStyle::StandardPixmap picture,
                              QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QString::fromLatin1(hint));
    // The picture comes from the parent's style, so parent must not be null here.
    button->setIcon(parent->style()->standardIcon(picture));
    button->setAutoRaise(true);
    return button;
}

QToolButton* NamedSpeedButton(const char* name, const char* hint, const char* themeIcon,
                              QStyle::StandardPixmap picture, QWidget* parent)
{
    QToolButton* button = NamedSpeedButton(name, hint, picture, parent);
    // The standard picture set by the other overload is passed as the fallback, so it stays when
    // the theme has no icon of that name.
    button->setIcon(QIcon::fromTheme(QLatin1String(themeIcon), button->icon()));
    // A tool button takes Tab focus only by default; StrongFocus adds a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace vardomel
