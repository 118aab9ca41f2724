/*
 * Paints the product picture in code and shows it in a fixed-size dialog. SplashPicture draws a
 * gradient with faint horizontal lines, four lines of text, each with a drop shadow, and a
 * one-pixel border. TSplashForm puts the picture in a frame whose margins make up the rest of the
 * client size and centres the window. ShowAndPaint makes the window visible and painted before the
 * event loop starts.
 */
#include "client/common/SplashDlg.h"

#include "platform/ui/screenseam.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QSize kPictureSize{354, 218};
constexpr QSize kClientSize{366, 230};
// The margin on each side is (366 - 354) / 2 = 6, so 354 + 12 = 366 and 218 + 12 = 230, which is
// the client size.
constexpr int kPanelBorder = (366 - 354) / 2;

void PaintSteelBackground(QPainter& painter, const QRect& area)
{
    QLinearGradient steel(area.topLeft(), area.bottomRight());
    steel.setColorAt(0.0, QColor(0xE9, 0xEE, 0xF3));
    steel.setColorAt(0.45, QColor(0x9F, 0xAE, 0xBE));
    steel.setColorAt(0.55, QColor(0x8A, 0x9B, 0xAD));
    steel.setColorAt(1.0, QColor(0x41, 0x52, 0x66));
    painter.fillRect(area, steel);
    // A translucent white line on every third pixel row gives the brushed look.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int y = area.top(); y <= area.bottom(); y += 3)
        painter.drawLine(area.left(), y, area.right(), y);
}

// The shadow is drawn first, one pixel down and to the right in translucent black, and the text is
// drawn over it.
void PaintText(QPainter& painter, const QRect& area, const QString& text, int pointSize, int weight,
               QColor colour, Qt::Alignment alignment)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(area.translated(1, 1), alignment, text);
    painter.setPen(colour);
    painter.drawText(area, alignment, text);
}

} // namespace

QPixmap SplashPicture(const QString& versionText)
{
    QPixmap picture(kPictureSize);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect area(QPoint(0, 0), kPictureSize);
    // The gradient fills every pixel, so the undefined initial contents of the new pixmap never
    // show.
    PaintSteelBackground(painter, area);

    PaintText(painter, QRect(0, 40, area.width(), 60), QStringLiteral("Vardomel"), 30, QFont::Bold,
              QColor(0x1B, 0x2A, 0x3C), Qt::AlignCenter);
    PaintText(painter, QRect(0, 98, area.width(), 30), QStringLiteral("@ Orvelle"), 15,
              QFont::DemiBold, Qt::white, Qt::AlignCenter);
    PaintText(painter, QRect(0, 150, area.width(), 20), QStringLiteral("Document archive"), 9,
              QFont::Normal, QColor(0xF0, 0xF3, 0xF6), Qt::AlignCenter);
    // The version text is right-aligned, 10 pixels in from each side and 28 pixels above the
    // bottom.
    PaintText(painter, QRect(10, area.height() - 28, area.width() - 20, 20), versionText, 8,
              QFont::Normal, QColor(0xF0, 0xF3, 0xF6), Qt::AlignRight | Qt::AlignVCenter);

    painter.setPen(QPen(QColor(0x2E, 0x36, 0x3F), 1));
    painter.setBrush(Qt::NoBrush);
    // The -1 adjustment keeps the one-pixel outline inside the pixmap on the right and bottom
    // edges.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    return picture;
}

TSplashForm::TSplashForm(const QString& versionText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Vardomel@Orvelle"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kClientSize);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);

    imgSplash = new QLabel(Panel1);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setFixedSize(kPictureSize);
    imgSplash->setPixmap(SplashPicture(versionText));
    panelLayout->addWidget(imgSplash);

    // Centring runs after setFixedSize, so width() and height() are already final.
    CentreOnScreen();
    FormCreate();
}

void TSplashForm::FormCreate() {}

void TSplashForm::CentreOnScreen()
{
    const QSize screen = vardomel::ScreenSeam::ScreenSize();
    // The offset is computed from the size that ScreenSeam reports, so the window is centred
    // relative to the screen origin.
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TSplashForm::ShowAndPaint()
{
    show();
    raise();
    // repaint paints synchronously instead of queuing an update.
    repaint();
    // No message loop runs yet: let the window system map and paint the window now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
