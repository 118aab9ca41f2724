#include "platform/ui/accessiblenames.h"

#include "platform/core/texttranslation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBoxLayout>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

namespace vardomel {
namespace {

// The name last given here, so that a name the window set itself is never replaced.
constexpr const char* kGivenName = "vardomelGivenName";
// The English name a window chose for a control that nothing on screen names.
constexpr const char* kEnglishName = "vardomelEnglishName";

bool TakesTheFocus(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

// The widget that takes the focus for the control: the control itself, its focus proxy, or
// the first control inside it that takes the focus (the grid of a key/value list).
QWidget* FocusTargetOf(QWidget& control)
{
    if (QWidget* proxy = control.focusProxy())
        return proxy;
    if (TakesTheFocus(control))
        return &control;
    for (QWidget* inside : control.findChildren<QWidget*>())
        if (TakesTheFocus(*inside))
            return inside;
    return nullptr;
}

// A control that holds a value (a button has its own caption).
bool IsField(const QWidget* control)
{
    return control && !qobject_cast<const QAbstractButton*>(control);
}

// A label with a caption that is free to stand for the field (or stands for it already).
QLabel* CaptionIn(QLayoutItem* item, const QWidget& field)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (!label || label->text().trimmed().isEmpty())
        return nullptr;
    return !label->buddy() || label->buddy() == &field ? label : nullptr;
}

// The label that stands just before the item at index in its layout, if any.
QLabel* CaptionBefore(QLayout& layout, int index, const QWidget& field)
{
    if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::FieldRole
                   ? CaptionIn(form->itemAt(row, QFormLayout::LabelRole), field)
                   : nullptr;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (QLabel* left =
                column > 0 ? CaptionIn(grid->itemAtPosition(row, column - 1), field) : nullptr)
            return left;
        return row > 0 ? CaptionIn(grid->itemAtPosition(row - 1, column), field) : nullptr;
    }
    if (qobject_cast<QBoxLayout*>(&layout))
        return index > 0 ? CaptionIn(layout.itemAt(index - 1), field) : nullptr;
    return nullptr;
}

QString WithoutMarker(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

bool NamedByTheWindow(const QWidget& control)
{
    return !control.accessibleName().isEmpty() &&
           control.accessibleName() != control.property(kGivenName).toString();
}

void GiveName(QWidget& control, const QString& name)
{
    control.setAccessibleName(name);
    control.setProperty(kGivenName, name);
}

// A label in front of a field becomes its buddy. Qt reads a buddy's caption as the name only
// where label and field share their parent; elsewhere the field is named by the caption.
// Returns the fields that have their caption.
QSet<QWidget*> TieCaptionsToFields(QWidget& window)
{
    QSet<QWidget*> captioned;
    for (QLayout* layout : window.findChildren<QLayout*>()) {
        for (int index = 0; index < layout->count(); ++index) {
            QWidget* control = layout->itemAt(index)->widget();
            QWidget* field = control ? FocusTargetOf(*control) : nullptr;
            if (!IsField(field) || qobject_cast<QLabel*>(control) || NamedByTheWindow(*field) ||
                field->property(kEnglishName).isValid())
                continue;
            QLabel* caption = CaptionBefore(*layout, index, *field);
            if (!caption)
                continue;
            caption->setBuddy(field);
            const bool readByQt = caption->parentWidget() == field->parentWidget();
            GiveName(*field, readByQt ? QString() : WithoutMarker(caption->text()));
            captioned.insert(field);
        }
    }
    return captioned;
}

QString NameReadFor(QWidget& control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// The caption of the tab page, the panel or the group box that holds the widget, if it is one.
QString TitleOf(const QWidget& holder)
{
    if (const auto* group = qobject_cast<const QGroupBox*>(&holder))
        return WithoutMarker(group->title());
    if (const auto* dock = qobject_cast<const QDockWidget*>(&holder))
        return WithoutMarker(dock->windowTitle());
    const QWidget* stack = holder.parentWidget();
    if (const auto* tabs = qobject_cast<const QTabWidget*>(stack ? stack->parentWidget() : nullptr))
        if (const int page = tabs->indexOf(const_cast<QWidget*>(&holder)); page >= 0)
            return WithoutMarker(tabs->tabText(page));
    return {};
}

// The hint of the control or of the control it is part of, else the caption of the tab page,
// panel or group box around it.
QString DescriptionOf(const QWidget& control, const QWidget& window)
{
    for (const QWidget* around = &control; around && around != &window;
         around = around->parentWidget()) {
        if (!around->toolTip().isEmpty())
            return around->toolTip();
        if (const QString title = TitleOf(*around); !title.isEmpty())
            return title;
    }
    return {};
}

// The controls without a caption of their own are named by what describes them.
void NameByDescription(QWidget& window, const QSet<QWidget*>& captioned)
{
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!TakesTheFocus(*control) || control->window() != &window ||
            captioned.contains(control) || NamedByTheWindow(*control))
            continue;
        if (const QString english = control->property(kEnglishName).toString();
            !english.isEmpty()) {
            GiveName(*control, TranslatedText(english));
            continue;
        }
        if (!control->property(kGivenName).toString().isEmpty())
            GiveName(*control, QString()); // read again what Qt reads without it
        if (NameReadFor(*control).isEmpty())
            GiveName(*control, DescriptionOf(*control, window));
    }
}

} // namespace

void NameControlsForScreenReaders(QWidget& window)
{
    NameByDescription(window, TieCaptionsToFields(window));
}

void NameForScreenReaders(QWidget& control, const char* english)
{
    QWidget* target = FocusTargetOf(control);
    if (!target)
        return;
    target->setProperty(kEnglishName, QString::fromLatin1(english));
    GiveName(*target, TranslatedText(QString::fromLatin1(english)));
}

} // namespace vardomel
