#include "platform/ui/steelstyle.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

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
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // The rows of a disabled list stay readable (a contrast of 4.5 on the row backgrounds).
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x5E, 0x66, 0x70));
    return palette;
}

namespace {

// Qt's raster engine hands a shaded or see-through fill of more than 95 lines or pixels to
// its thread pool and waits for it. Where waking a pooled thread is slow (a virtual machine)
// that costs a third of a millisecond a fill, several times a click: Fusion draws the frame of
// a tab page, its scroll bars and header sections so. The frame is drawn in tiles no larger
// than that, clipped (Fusion sets no clip of its own there), and the scroll bars and header
// sections in plain colours, which the engine fills on the painting thread in a few
// microseconds.
template <typename Draw> void DrawInTiles(QPainter& painter, const QRect& area, Draw draw)
{
    constexpr int kTile = 64;
    for (int y = area.top(); y <= area.bottom(); y += kTile) {
        for (int x = area.left(); x <= area.right(); x += kTile) {
            painter.save();
            painter.setClipRect(QRect(x, y, kTile, kTile), Qt::IntersectClip);
            draw();
            painter.restore();
        }
    }
}

// A rectangle's one-pixel border, in a plain colour.
void FillBorder(QPainter& painter, const QRect& rect, const QColor& colour)
{
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// Fusion, with disabled pictures drawn grey and faint, so that they do not pass for the
// pale pictures of enabled commands, flat scroll bars and header sections, and a clear focus
// mark.
class SteelStyle : public QProxyStyle
{
public:
    static constexpr int kFocusMarkWidth = 2;

    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameTabWidget || !option || !painter) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        DrawInTiles(*painter, option->rect,
                    [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_FocusFrame && option && painter) {
            DrawFocusMark(*option, *painter);
            return;
        }
        if (element == CE_MenuBarItem && option && IsKeyboardSelected(*option, widget)) {
            DrawMenuBarItemAsOpen(*option, painter, widget);
            return;
        }
        if (element != CE_HeaderSection || !option || !painter) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        DrawHeaderSection(*option, *painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !painter) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        DrawScrollBar(*bar, *painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        // The focus frame covers the control (it paints only there): the band is drawn over
        // the control's own edge.
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Alt pressed and released alone moves to the menu bar, as on the other desktops; the
    // focus mark lies over the control.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_FocusFrame_AboveWidget)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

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

private:
    // The focus mark: a band in the highlight colour along the control's edge.
    static void DrawFocusMark(const QStyleOption& frame, QPainter& painter)
    {
        const QColor mark = frame.palette.color(QPalette::Active, QPalette::Highlight);
        for (int ring = 0; ring < kFocusMarkWidth; ++ring)
            FillBorder(painter, frame.rect.adjusted(ring, ring, -ring, -ring), mark);
    }

    // The menu bar title the keys are on (Alt alone, F10, the arrows) while the bar has the
    // focus and no menu is open: Fusion marks a title only while its menu is open.
    static bool IsKeyboardSelected(const QStyleOption& option, const QWidget* widget)
    {
        return (option.state & State_Selected) && !(option.state & State_Sunken) && widget &&
               widget->hasFocus();
    }

    void DrawMenuBarItemAsOpen(const QStyleOption& option, QPainter* painter,
                               const QWidget* widget) const
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(&option);
        if (!item) {
            QProxyStyle::drawControl(CE_MenuBarItem, &option, painter, widget);
            return;
        }
        QStyleOptionMenuItem marked(*item);
        marked.state |= State_Sunken;
        QProxyStyle::drawControl(CE_MenuBarItem, &marked, painter, widget);
    }

    // The scroll bar's parts where Fusion places them, each in plain colours.
    void DrawScrollBar(const QStyleOptionSlider& bar, QPainter& painter,
                       const QWidget* widget) const
    {
        const QPalette& palette = bar.palette;
        const bool enabled = bar.state & State_Enabled;
        const QColor outline = Outline(palette);
        const QColor groove = palette.color(QPalette::Base).darker(104);
        const QRect area = bar.rect;
        painter.fillRect(area, groove);
        if (bar.subControls & SC_ScrollBarSlider && enabled && bar.maximum > bar.minimum) {
            const QRect slider = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
            painter.fillRect(slider, PartFace(bar, SC_ScrollBarSlider));
            FillBorder(painter, slider, outline);
        }
        const bool horizontal = bar.orientation == Qt::Horizontal;
        const std::pair<SubControl, PrimitiveElement> buttons[] = {
            {SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp},
            {SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown}};
        for (const auto& [part, arrow] : buttons) {
            if (!(bar.subControls & part))
                continue;
            const QRect button = subControlRect(CC_ScrollBar, &bar, part, widget);
            painter.fillRect(button, PartFace(bar, part));
            FillBorder(painter, button, outline);
            QStyleOption arrowOption(bar);
            arrowOption.rect = button.adjusted(3, 3, -3, -3);
            proxy()->drawPrimitive(arrow, &arrowOption, &painter, widget);
        }
        FillBorder(painter, area, outline);
    }

    // A header section's background: its face with a line below and one at the right.
    static void DrawHeaderSection(const QStyleOption& section, QPainter& painter)
    {
        const QRect rect = section.rect;
        painter.fillRect(rect, Face(section.palette, section.state & State_Sunken,
                                    section.state & State_MouseOver));
        const QColor outline = Outline(section.palette);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), outline);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), outline);
    }

    static QColor PartFace(const QStyleOptionSlider& bar, SubControl part)
    {
        const bool active = bar.activeSubControls & part;
        return Face(bar.palette, active && bar.state & State_Sunken,
                    active && bar.state & State_MouseOver);
    }

    // The button colour, darker while pressed and lighter under the mouse.
    static QColor Face(const QPalette& palette, bool pressed, bool underMouse)
    {
        const QColor button = palette.color(QPalette::Button);
        if (pressed)
            return button.darker(112);
        return underMouse ? button.lighter(106) : button;
    }

    static QColor Outline(const QPalette& palette)
    {
        return palette.color(QPalette::Window).darker(140);
    }
};

// The control that shows the focus: the grid of a cell editor, the combo or spin box of its
// text field, else the widget that has the focus.
QWidget* MarkedControl(QWidget* focus)
{
    if (!focus || focus->isWindow())
        return nullptr;
    QWidget* control = focus;
    for (QWidget* around = focus->parentWidget(); around && !around->isWindow();
         around = around->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(around) || qobject_cast<QComboBox*>(around) ||
            qobject_cast<QAbstractSpinBox*>(around))
            control = around;
    }
    return control;
}

// Keeps the focus mark around the control that has the focus, in whatever window.
class FocusMark : public QObject
{
public:
    explicit FocusMark(QApplication& application) : QObject(&application)
    {
        connect(&application, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { Follow(now); });
    }

private:
    void Follow(QWidget* focus)
    {
        QWidget* control = MarkedControl(focus);
        if (!control) {
            if (frame_)
                frame_->setWidget(nullptr);
            return;
        }
        if (!frame_) {
            frame_ = new QFocusFrame(control->parentWidget()); // its parent owns it
            frame_->setObjectName(QStringLiteral("focusMark"));
        }
        frame_->setWidget(control);
    }

    QPointer<QFocusFrame> frame_;
};

} // namespace

void ShowFocusMark(QApplication& application)
{
    const QString name = QStringLiteral("steelFocusMark");
    if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* mark = new FocusMark(application); // the application owns it
    mark->setObjectName(name);
}

std::unique_ptr<QStyle> CreateSteelStyle()
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return nullptr;
    return std::make_unique<SteelStyle>(fusion); // the proxy owns Fusion
}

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
    if (std::unique_ptr<QStyle> style = CreateSteelStyle())
        QApplication::setStyle(style.release()); // the application owns the style
    application.setPalette(SteelPalette());
    ShowFocusMark(application);
}

} // namespace vardomel
