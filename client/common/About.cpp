/*
 * Builds the About dialog in code: a frame holds the splash picture, a panel of four centred
 * labels and a status bar. The status bar's right panel carries an Exit button that accepts the
 * dialog. The constructor lays out the widgets and then sizes the window from the picture, so the
 * picture must be set before SizeToPicture reads it. Texts are filled each time the dialog is
 * shown, in showEvent, which also translates the window and centres it on the screen.
 */
#include "client/common/About.h"

#include "client/common/SplashDlg.h"

#include "data/About.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/screenseam.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PictureMargin = 5;
constexpr int ExtraWidth = 10;
// The window is the picture plus these margins; e.g. a 400 × 300 picture gives a 410 × 467 window.
constexpr int ExtraHeight = 167;
constexpr int StatusBarHeight = 32;
// Subtracted from the window width before halving, which gives the left status panel's width.
constexpr int ButtonPanelReserve = 100;

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The version line printed on the picture, as the splash window prints it.
QString PictureVersionText(const TAboutBox& holder)
{
    // Millions give the major part and the next three digits the minor; e.g. 2005000 with build 17
    // prints "Version 2.5, build 17".
    return QStringLiteral("Version %1.%2, build %3")
        .arg(holder.VersionNumber / 1000000)
        .arg(holder.VersionNumber / 1000 % 1000)
        .arg(holder.BuildNumber);
}

QFrame* NamedFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString TAboutBoxForm::CopyrightNotice()
{
    return QStringLiteral("Copyright (c) Orvelle. All rights reserved.");
}

TAboutBoxForm::TAboutBoxForm(const TAboutBox& holder, QWidget* parent)
    : QDialog(parent), Holder(holder)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // No border icons: a title bar without close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildComponents();
    SizeToPicture();
}

void TAboutBoxForm::BuildComponents()
{
    SeSkinForm1 = NamedFrame("SeSkinForm1", this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SeSkinForm1);

    auto* column = new QVBoxLayout(SeSkinForm1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SeSkinPanel2 = NamedFrame("SeSkinPanel2", SeSkinForm1);
    imgSplash = NamedLabel("imgSplash", SeSkinPanel2);
    // The picture is drawn with the same version line the splash window prints.
    imgSplash->setPixmap(SplashPicture(PictureVersionText(Holder)));
    auto* pictureLayout = new QVBoxLayout(SeSkinPanel2);
    pictureLayout->setContentsMargins(PictureMargin, PictureMargin, PictureMargin, PictureMargin);
    pictureLayout->addWidget(imgSplash);
    column->addWidget(SeSkinPanel2);

    SeSkinPanel3 = NamedFrame("SeSkinPanel3", SeSkinForm1);
    SeSkinPanel3->setFrameShape(QFrame::StyledPanel);
    auto* labels = new QVBoxLayout(SeSkinPanel3);
    ProductName = NamedLabel("ProductName", SeSkinPanel3);
    Copyright = NamedLabel("Copyright", SeSkinPanel3);
    Version = NamedLabel("Version", SeSkinPanel3);
    Comments = NamedLabel("Comments", SeSkinPanel3);
    for (QLabel* label : {ProductName, Copyright, Version, Comments})
        labels->addWidget(label);
    // Stretch 1 gives the label panel the height left over, while the picture and the status bar
    // keep their sizes.
    column->addWidget(SeSkinPanel3, 1);

    pnlStat = NamedFrame("pnlStat", SeSkinForm1);
    pnlStat->setFixedHeight(StatusBarHeight);
    auto* panels = new QHBoxLayout(pnlStat);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    StatusPanel0 = NamedFrame("pnlStatPanel0", pnlStat);
    StatusPanel0->setFrameShape(QFrame::StyledPanel);
    StatusPanel1 = NamedFrame("pnlStatPanel1", pnlStat);
    StatusPanel1->setFrameShape(QFrame::StyledPanel);
    panels->addWidget(StatusPanel0);
    // Panel 1 takes the stretch; panel 0 gets a fixed width in SizeToPicture.
    panels->addWidget(StatusPanel1, 1);

    btnCancel = new QPushButton(QStringLiteral("Exit"), StatusPanel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Close"));
    auto* buttonLayout = new QHBoxLayout(StatusPanel1);
    buttonLayout->setContentsMargins(2, 2, 2, 2);
    buttonLayout->addWidget(btnCancel, 0, Qt::AlignLeft);
    // With no border icons, this button is the only visible way to close the dialog, and it
    // accepts rather than rejects.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(pnlStat);
}

void TAboutBoxForm::SizeToPicture()
{
    // Reads the pixmap set in BuildComponents; fixing the label to that size keeps layouts from
    // stretching the picture.
    const QSize picture = imgSplash->pixmap().size();
    imgSplash->setFixedSize(picture);
    const int width = picture.width() + ExtraWidth;
    setFixedSize(width, picture.height() + ExtraHeight);
    // e.g. a 410-wide window gives (410 − 100) / 2 = 155 pixels to panel 0.
    StatusPanel0->setFixedWidth((width - ButtonPanelReserve) / 2);
}

void TAboutBoxForm::FormShow()
{
    // Replaces the title set in the constructor with the product caption each time the dialog is
    // shown.
    setWindowTitle(Holder.ProductCaption);
    ProductName->setText(QStringLiteral("Product ") + Quoted(QStringLiteral("Vardomel")));
    Copyright->setText(CopyrightNotice());
    Version->setText(QStringLiteral("Version ") + Quoted(Holder.ProductCaption));
    Comments->setText(Holder.VersionLabel);
    // Translation runs last, after every text has been set.
    vardomel::TranslateWindow(*this);
}

void TAboutBoxForm::showEvent(QShowEvent* event)
{
    // Texts and position are refreshed before the base class shows the window.
    FormShow();
    CentreOnScreen();
    QDialog::showEvent(event);
}

void TAboutBoxForm::CentreOnScreen()
{
    const QSize screen = vardomel::ScreenSeam::ScreenSize();
    // Centres by the screen size alone, with no screen offset; e.g. a 1920 × 1080 screen and a 410
    // × 467 window give (755, 306).
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}
