/*
 * Builds a calendar dialog that records a choice only when a day is activated, by double click or
 * Enter. Closing it any other way leaves Picked() false. ShowDate presets the selection, and
 * PickedDate reads the selected day back.
 */
#include "client/dialogs/uDlgTimePicker.h"

#include "data/uTranslate.h"
#include "platform/ui/accessiblenames.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

TdlgTimePicker::TdlgTimePicker(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgTimePicker"));
    setWindowTitle(Translate(QStringLiteral("Select date")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    vardomel::NameForScreenReaders(*Calendar, "Date");
    Calendar->setGridVisible(true);
    layout->addWidget(Calendar);
    connect(Calendar, &QCalendarWidget::activated, this, &TdlgTimePicker::CalendarDblClick);
    FormCreate();
}

TdlgTimePicker::~TdlgTimePicker() = default;

void TdlgTimePicker::FormCreate()
{
    // Resets the choice each time the form is created, so a new dialog always starts unpicked.
    picked_ = false;
}

void TdlgTimePicker::ShowDate(vardomel::TDateTime value)
{
    const QDate date = vardomel::ToQDateTime(value).date();
    // An invalid date, such as one outside the calendar's range, falls back to today.
    Calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
}

vardomel::TDateTime TdlgTimePicker::PickedDate() const
{
    const QDate date = Calendar->selectedDate();
    // Only year, month and day are encoded, so the time of day is dropped.
    return vardomel::EncodeDate(date.year(), date.month(), date.day());
}

void TdlgTimePicker::CalendarDblClick()
{
    picked_ = true;
    accept();
}
