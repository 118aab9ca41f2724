#pragma once

#include <QPointer>
#include <QWidget>

namespace vardomel {

// A shown window of the program that stays on top of the others (the active one first), or
// nullptr when none is shown.
QWidget* StayOnTopWindow();

// Held while a dialog or message runs: remembers the window that opened it and the control
// that had the keys there, and gives both back when the dialog or message is gone, so that
// the keys never go nowhere.
class OpenerFocus
{
public:
    // The opener is the window active now; with none active, nothing is given back.
    OpenerFocus();
    ~OpenerFocus();
    OpenerFocus(const OpenerFocus&) = delete;
    OpenerFocus& operator=(const OpenerFocus&) = delete;

    QWidget* Opener() const { return opener_; }

private:
    QPointer<QWidget> opener_;
    QPointer<QWidget> focus_;
};

// Held while a dialog runs: a dialog opened while a window of the program that stays on top is
// shown stays on top too, so that it never opens under it; the dialog is as before afterwards.
class InFrontOfStayOnTopWindows
{
public:
    explicit InFrontOfStayOnTopWindows(QWidget& dialog);
    ~InFrontOfStayOnTopWindows();
    InFrontOfStayOnTopWindows(const InFrontOfStayOnTopWindows&) = delete;
    InFrontOfStayOnTopWindows& operator=(const InFrontOfStayOnTopWindows&) = delete;

private:
    QPointer<QWidget> dialog_;
    bool raised_ = false;
};

} // namespace vardomel
