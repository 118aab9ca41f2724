#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TAboutBox;

// The About window: the splash picture, the product and version lines and an Exit button.
// Shown modally; its texts come from the session holder each time it is shown.
class TAboutBoxForm : public QDialog
{
    Q_OBJECT

public:
    // The one-line notice of the Copyright label.
    static QString CopyrightNotice();

    explicit TAboutBoxForm(const TAboutBox& holder, QWidget* parent = nullptr);

    // Fills the caption and labels from the holder, then translates the window.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void SizeToPicture();
    void CentreOnScreen();

    const TAboutBox& Holder;
    QFrame* SeSkinForm1 = nullptr;
    QFrame* SeSkinPanel2 = nullptr;
    QLabel* imgSplash = nullptr;
    QFrame* SeSkinPanel3 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QFrame* pnlStat = nullptr;
    QFrame* StatusPanel0 = nullptr;
    QFrame* StatusPanel1 = nullptr;
    QPushButton* btnCancel = nullptr;
};
