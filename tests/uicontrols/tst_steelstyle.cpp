/*
 * Tests the steel style from CreateSteelStyle together with SteelPalette by drawing widgets or
 * single style elements into images and checking pixels. Tab page frames must match Fusion pixel
 * for pixel, and a menu bar title is marked only while the bar has focus. Header sections are
 * drawn flat, and scroll bar parts must be painted where subControlRect places them. Each
 * focusable control kind shows a band in the highlight colour, and row text in every colour group
 * must meet the contrast of 4.5 from contrast.h. DrawnWith applies the palette and style to a
 * widget and its children, then grabs it.
 */
#include "platform/ui/steelstyle.h"
#include "tests/uicontrols/contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The widget drawn with the style, as the screen would show it.
QImage DrawnWith(QStyle& style, QWidget& widget)
{
    widget.setPalette(vardomel::SteelPalette());
    widget.setStyle(&style);
    // setStyle on a parent leaves its existing children as they were, so each child is set too.
    for (QWidget* child : widget.findChildren<QWidget*>())
        child->setStyle(&style);
    widget.show();
    QCoreApplication::processEvents(); // the layouts the new style asks for
    return widget.grab().toImage();
}

// A tab page's frame is drawn piece by piece: the pieces must make up exactly what Fusion
// draws in one go.
TEST(SteelStyleTest, TabPageFramesAreWhatFusionDraws)
{
    std::unique_ptr<QStyle> steel = vardomel::CreateSteelStyle();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(steel && fusion);
    // Each size gets a fresh tab widget, drawn first by Fusion and then by steel, so both images
    // come from identical contents.
    for (const QSize size : {QSize(333, 257), QSize(150, 611), QSize(60, 60)}) {
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Attributes"));
        tabs.addTab(new QWidget, QStringLiteral("Signatures"));
        tabs.resize(size);
        const QImage plain = DrawnWith(*fusion, tabs);
        const QImage tiled = DrawnWith(*steel, tabs);
        ASSERT_EQ(plain.size(), tiled.size());
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x)
                ASSERT_EQ(plain.pixel(x, y), tiled.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
}

// Alt alone (or F10) puts the keys on a menu bar title without opening its menu: the title is
// marked as an open one while the bar has the focus, and not when the mouse only passes.
TEST(SteelStyleTest, TheMenuBarTitleTheKeysAreOnIsMarked)
{
    std::unique_ptr<QStyle> steel = vardomel::CreateSteelStyle();
    ASSERT_TRUE(steel);
    QMenuBar bar;
    bar.addMenu(QStringLiteral("Database"));
    bar.setStyle(steel.get());
    bar.setPalette(vardomel::SteelPalette());
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    // Draws one title straight through drawControl onto a white 90 by 24 image, so only the state
    // differs between calls and the images can be compared.
    const auto drawn = [&](QStyle::State state) {
        QStyleOptionMenuItem title;
        title.initFrom(&bar);
        title.rect = QRect(0, 0, 90, 24);
        title.text = QStringLiteral("&Database");
        title.menuItemType = QStyleOptionMenuItem::Normal;
        title.state = QStyle::State_Enabled | state;
        QImage image(title.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        steel->drawControl(QStyle::CE_MenuBarItem, &title, &painter, &bar);
        return image;
    };
    const QImage plain = drawn(QStyle::State_None);
    bar.clearFocus();
    // State_Selected without focus is what a passing mouse produces, and it must look like the
    // plain title.
    EXPECT_EQ(drawn(QStyle::State_Selected), plain) << "the mouse passing marks nothing";
    bar.setFocus();
    ASSERT_TRUE(bar.hasFocus());
    EXPECT_NE(drawn(QStyle::State_Selected), plain);
    // Selected by keyboard looks the same as pressed, so the title appears as an open one.
    EXPECT_EQ(drawn(QStyle::State_Selected), drawn(QStyle::State_Selected | QStyle::State_Sunken));
}

// A header section is drawn flat: its face, and a line below and at the right.
TEST(SteelStyleTest, HeaderSectionsAreFlat)
{
    std::unique_ptr<QStyle> steel = vardomel::CreateSteelStyle();
    ASSERT_TRUE(steel);
    QStyleOptionHeader section;
    section.rect = QRect(0, 0, 241, 21);
    section.palette = vardomel::SteelPalette();
    section.state = QStyle::State_Enabled;
    QImage image(section.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // The black fill shows any pixel the section leaves unpainted.
    image.fill(Qt::black);
    QPainter painter(&image);
    steel->drawControl(QStyle::CE_HeaderSection, &section, &painter, nullptr);
    painter.end();
    const QColor face = section.palette.color(QPalette::Button);
    const QColor line = section.palette.color(QPalette::Window).darker(140);
    EXPECT_EQ(image.pixel(120, 10), face.rgb());
    // The corner pixel is face colour, so no line is drawn at the top or left.
    EXPECT_EQ(image.pixel(0, 0), face.rgb());
    EXPECT_EQ(image.pixel(120, 20), line.rgb());
    // In the 241 by 21 rect, the bottom row is y 20 and the right column is x 240.
    EXPECT_EQ(image.pixel(240, 10), line.rgb());
}

struct ScrollBarCase
{
    Qt::Orientation orientation;
    QSize size;
    int value; // of 0 to 1000
    bool enabled;
};

class SteelScrollBarTest : public ::testing::TestWithParam<ScrollBarCase>
{
protected:
    void SetUp() override
    {
        style = vardomel::CreateSteelStyle();
        ASSERT_TRUE(style);
        const ScrollBarCase& bar = GetParam();
        option.rect = QRect(QPoint(0, 0), bar.size);
        option.palette = vardomel::SteelPalette();
        option.orientation = bar.orientation;
        option.state = bar.enabled ? QStyle::State_Enabled : QStyle::State_None;
        if (bar.orientation == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = 0;
        option.maximum = 1000;
        option.pageStep = 50;
        option.singleStep = 1;
        // Position and value are set alike, so the drawn slider and subControlRect agree.
        option.sliderPosition = option.sliderValue = bar.value;
        option.subControls = QStyle::SC_All;
        image = QImage(bar.size, QImage::Format_ARGB32_Premultiplied);
        // Black shows where the bar paints nothing; the last check reads row 0 for it.
        image.fill(Qt::black);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
    }

    QRect Part(QStyle::SubControl part) const
    {
        return style->subControlRect(QStyle::CC_ScrollBar, &option, part, nullptr);
    }
    QColor At(const QPoint& point) const { return image.pixelColor(point); }

    std::unique_ptr<QStyle> style;
    QStyleOptionSlider option;
    QImage image;
};

// The flat scroll bar draws its parts where Fusion places them, so that clicks land on what
// they hit.
TEST_P(SteelScrollBarTest, DrawsEachPartWhereItIs)
{
    const QColor button = option.palette.color(QPalette::Button);
    const QRect slider = Part(QStyle::SC_ScrollBarSlider);
    const QRect groove = Part(QStyle::SC_ScrollBarGroove);
    ASSERT_TRUE(groove.isValid());
    // A point of the groove away from the slider.
    const bool sliderFirst = GetParam().orientation == Qt::Vertical
                                 ? slider.center().y() < groove.center().y()
                                 : slider.center().x() < groove.center().x();
    // Three pixels inside the groove's far end from the slider. With value 0 the slider is at the
    // start, so the point is near the end, and with 1000 the reverse.
    const QPoint grooveOnly =
        GetParam().orientation == Qt::Vertical
            ? QPoint(groove.center().x(), sliderFirst ? groove.bottom() - 3 : groove.top() + 3)
            : QPoint(sliderFirst ? groove.right() - 3 : groove.left() + 3, groove.center().y());
    ASSERT_FALSE(slider.contains(grooveOnly));
    // The groove must differ from the button colour, or the slider could not be told apart from
    // it.
    EXPECT_NE(At(grooveOnly), button);
    if (GetParam().enabled)
        EXPECT_EQ(At(slider.center()), button);
    else
        EXPECT_EQ(At(slider.center()), At(grooveOnly)) << "a disabled bar shows no slider";
    for (const QStyle::SubControl arrowButton :
         {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect rect = Part(arrowButton);
        ASSERT_TRUE(rect.isValid());
        // Two pixels in from the corner is the button face; somewhere further inside, a pixel not
        // in the face colour must be the arrow.
        EXPECT_EQ(At(rect.topLeft() + QPoint(2, 2)), button);
        bool arrowDrawn = false;
        for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y) {
            for (int x = rect.left() + 2; x < rect.right() - 1; ++x)
                arrowDrawn = arrowDrawn || At({x, y}) != button;
        }
        EXPECT_TRUE(arrowDrawn);
    }
    for (int x = 0; x < image.width(); ++x)
        ASSERT_NE(At({x, 0}), QColor(Qt::black)) << "the whole bar is painted";
}

// Values 0 and 1000 put the slider against each arrow in both orientations. The short disabled bar
// checks that no slider is shown.
INSTANTIATE_TEST_SUITE_P(Bars, SteelScrollBarTest,
                         ::testing::Values(ScrollBarCase{Qt::Vertical, {17, 431}, 0, true},
                                           ScrollBarCase{Qt::Vertical, {17, 431}, 1000, true},
                                           ScrollBarCase{Qt::Vertical, {17, 120}, 480, false},
                                           ScrollBarCase{Qt::Horizontal, {389, 17}, 0, true},
                                           ScrollBarCase{Qt::Horizontal, {389, 17}, 1000, true}));

// Every kind of control that takes the focus shows it by a band in the highlight colour along
// its edge, tool buttons that show only a picture included, and loses the band with the focus.
TEST(SteelStyleTest, TheFocusMarkSurroundsWhateverControlHasTheFocus)
{
    vardomel::ShowFocusMark(*qApp);
    std::unique_ptr<QStyle> steel = vardomel::CreateSteelStyle();
    ASSERT_TRUE(steel);
    const QColor mark = vardomel::SteelPalette().color(QPalette::Active, QPalette::Highlight);
    const std::pair<const char*, std::function<QWidget*()>> controls[] = {
        {"tool button",
         [] {
             auto* button = new QToolButton;
             button->setAutoRaise(true);
             button->setToolButtonStyle(Qt::ToolButtonIconOnly);
             button->setFixedSize(24, 24);
             return button;
         }},
        {"push button", [] { return new QPushButton(QStringLiteral("OK")); }},
        {"line edit", [] { return new QLineEdit; }},
        {"combo box",
         [] {
             auto* combo = new QComboBox;
             combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
             return combo;
         }},
        {"check box", [] { return new QCheckBox(QStringLiteral("Active")); }},
        {"tree", [] { return new QTreeWidget; }},
        {"grid", [] { return new QTableWidget(2, 2); }},
    };
    // A fresh window for each kind, with another line edit to move the focus to and from.
    for (const auto& [kind, make] : controls) {
        SCOPED_TRACE(kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setSpacing(8);
        auto* other = new QLineEdit(&window);
        QWidget* control = make();
        layout->addWidget(other);
        layout->addWidget(control, 0, Qt::AlignLeft);
        DrawnWith(*steel, window);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Points of the band: on the control's left edge and on its top edge.
        const QRect area = control->geometry();
        // One pixel inside the left and top edges, at the middle of each side.
        const QPoint left(area.left() + 1, area.center().y());
        const QPoint above(area.center().x(), area.top() + 1);
        const auto markedAt = [&](const QPoint& point) {
            // Pending events are handled first, so the grab shows the current focus.
            QCoreApplication::processEvents();
            return window.grab().toImage().pixelColor(point) == mark;
        };
        // The mark is made at the first focus, in the program's style: here, the window's.
        other->setFocus(Qt::TabFocusReason);
        for (QFocusFrame* frame : window.findChildren<QFocusFrame*>())
            frame->setStyle(steel.get());
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(markedAt(left));
        EXPECT_TRUE(markedAt(above));
        other->setFocus(Qt::TabFocusReason);
        // With the focus moved away, the band must be gone from both points.
        EXPECT_FALSE(markedAt(left));
        EXPECT_FALSE(markedAt(above));
    }
}

// The rows of every list are readable: text on the background of normal, alternate,
// selected and disabled rows, in an active and an inactive window.
TEST(SteelStyleTest, RowTextIsReadableOnItsBackground)
{
    struct RolePair
    {
        const char* Row;
        QPalette::ColorRole Text;
        QPalette::ColorRole Background;
    };
    // Text and background roles of normal, alternate and selected rows; disabled rows come from
    // the Disabled colour group.
    const RolePair pairs[] = {
        {"normal", QPalette::Text, QPalette::Base},
        {"alternate", QPalette::Text, QPalette::AlternateBase},
        {"selected", QPalette::HighlightedText, QPalette::Highlight},
    };
    const QPalette palette = vardomel::SteelPalette();
    const std::pair<QPalette::ColorGroup, const char*> groups[] = {
        {QPalette::Active, "active"},
        {QPalette::Inactive, "inactive"},
        {QPalette::Disabled, "disabled"}};
    for (const auto& [group, groupName] : groups) {
        for (const RolePair& pair : pairs) {
            const QColor text = palette.color(group, pair.Text);
            const QColor background = palette.color(group, pair.Background);
            // When a pair fails, the message names the row, the group and both colours.
            EXPECT_GE(ContrastRatio(text, background), kReadableContrast)
                << pair.Row << " rows, " << groupName << ": " << text.name().toStdString() << " on "
                << background.name().toStdString();
        }
    }
}

} // namespace
