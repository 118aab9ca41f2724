#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSize>

// The caption of a main window: the product caption, " / PC: " and the host name.
QString MainWindowCaption(const QString& productCaption, const QString& hostName);
// The client main window's first bounds on a screen of this size: at (10, 10), 0.85 of the
// screen's width and height, each rounded to the nearest integer.
QRect MainWindowBounds(QSize screenSize);

// The client's main window.
class TfrmARCHIVE : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 713;

    explicit TfrmARCHIVE(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    bool shownOnce_ = false;
};
