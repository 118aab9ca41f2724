#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QFrame;

// The product picture (354 x 218) of the splash window and the About window.
QPixmap SplashPicture(const QString& versionText);

// The window shown while the program starts. It deletes itself once it has closed; the
// program keeps only a guarded (QPointer) reference to it.
class TSplashForm : public QDialog
{
    Q_OBJECT
public:
    // versionText is printed on the picture, e.g. "Version 17.303, build 5".
    explicit TSplashForm(const QString& versionText = QString(), QWidget* parent = nullptr);

    // Shows the window and paints it at once, before any message loop runs.
    void ShowAndPaint();

private:
    void FormCreate();
    void CentreOnScreen();

    QFrame* Panel1 = nullptr;
    QLabel* imgSplash = nullptr;
};
