/*
 * Answers the screen's size and usable area from an installed handler when there is one, else from
 * the primary screen, else from a fixed 1024 by 768.
 */
#include "platform/ui/screenseam.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace vardomel::ScreenSeam {
namespace {

Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

// What the windows assume when no screen is known.
constexpr QSize kFallbackScreen{1024, 768};

} // namespace

QSize ScreenSize()
{
    if (const Handler& handler = CurrentHandler())
        return handler();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : kFallbackScreen;
}

QRect AvailableGeometry()
{
    // The handler's size is placed at the origin with no panels taken off, so it equals the whole
    // screen.
    if (const Handler& handler = CurrentHandler())
        return QRect(QPoint(0, 0), handler());
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kFallbackScreen);
}

// The size is bounded first so that each clamp's lower limit never exceeds its upper one. In a
// 1024 by 768 area, a 300 by 200 window at (900, 700) moves to (724, 568): 1023 - 300 + 1 and 767
// - 200 + 1.
QRect KeptWithin(const QRect& window, const QRect& area)
{
    QRect kept(window.topLeft(), window.size().boundedTo(area.size()));
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
    return kept;
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace vardomel::ScreenSeam
