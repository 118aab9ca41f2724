#include "platform/ui/screenseam.h"

#include <QGuiApplication>
#include <QScreen>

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

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace vardomel::ScreenSeam
