#include "platform/ui/steelstyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyleFactory>

namespace vardomel {

QPalette SteelPalette()
{
    const QColor window(0xD4, 0xDA, 0xE1);
    const QColor base(0xF7, 0xF9, 0xFB);
    const QColor alternateBase(0xE8, 0xEC, 0xF1);
    const QColor button(0xC9, 0xD1, 0xDA);
    const QColor text(0x1B, 0x23, 0x2C);
    const QColor highlight(0x46, 0x6A, 0x8F);
    const QColor disabledText(0x82, 0x8C, 0x96);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternateBase);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0xF0, 0xF3, 0xF6));
    palette.setColor(QPalette::Midlight, QColor(0xE0, 0xE5, 0xEB));
    palette.setColor(QPalette::Mid, QColor(0x9A, 0xA5, 0xB1));
    palette.setColor(QPalette::Dark, QColor(0x6B, 0x77, 0x84));
    palette.setColor(QPalette::Shadow, QColor(0x2E, 0x36, 0x3F));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x1F, 0x4E, 0x79));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

namespace {

// Fusion, with disabled pictures drawn grey and faint, so that they do not pass for the
// pale pictures of enabled commands.
class SteelStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override
    {
        if (mode != QIcon::Disabled)
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        QImage grey = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int level = qGray(line[x]);
                line[x] = qRgba(level, level, level, qAlpha(line[x]) * 35 / 100);
            }
        }
        QPixmap faint = QPixmap::fromImage(grey);
        faint.setDevicePixelRatio(pixmap.devicePixelRatio());
        return faint;
    }
};

} // namespace

void ApplySteelStyle(QApplication& application)
{
    // Command pictures come from the desktop's icon theme; without a desktop theme (a bare
    // X server, a virtual display, no display at all) the theme installed with the program
    // answers.
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!searchPaths.contains(icons))
            searchPaths << icons;
    }
    QIcon::setThemeSearchPaths(searchPaths);
    const QString installedTheme = QStringLiteral("Adwaita");
    QIcon::setFallbackThemeName(installedTheme);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(installedTheme);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new SteelStyle(fusion)); // the application owns the style
    application.setPalette(SteelPalette());
}

} // namespace vardomel
