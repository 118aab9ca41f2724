#pragma once

#include "platform/core/datetime.h"

#include <QDialog>

class QCalendarWidget;

// The month calendar the property editor opens for a date attribute. Only a double click on
// a day (or Enter on it) counts as a choice; closing the window otherwise chooses nothing.
class TdlgTimePicker : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgTimePicker(QWidget* parent = nullptr);
    ~TdlgTimePicker() override;

    // Shows the day of the value (today for a value outside the calendar).
    void ShowDate(vardomel::TDateTime value);
    bool Picked() const { return picked_; }
    // The chosen day at midnight.
    vardomel::TDateTime PickedDate() const;

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void CalendarDblClick();

private:
    void FormCreate();

    bool picked_ = false;
    QCalendarWidget* Calendar = nullptr;
};
