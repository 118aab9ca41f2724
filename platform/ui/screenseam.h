#pragma once

#include <QRect>
#include <QSize>

#include <functional>

namespace vardomel {

// The size of the screen the windows size themselves from. Tests install a fixed size;
// with nothing installed the primary screen's size is used.
namespace ScreenSeam {

using Handler = std::function<QSize()>;

QSize ScreenSize();
// The part of the screen that windows may take (without the desktop's panels): the installed
// size from the top left corner, else the primary screen's available geometry.
QRect AvailableGeometry();
void Install(Handler handler);

// The window's outer rectangle moved (and shrunk where it is larger) so that it lies within
// the area.
QRect KeptWithin(const QRect& window, const QRect& area);

} // namespace ScreenSeam
} // namespace vardomel
