#pragma once

#include <QSize>

#include <functional>

namespace vardomel {

// The size of the screen the windows size themselves from. Tests install a fixed size;
// with nothing installed the primary screen's size is used.
namespace ScreenSeam {

using Handler = std::function<QSize()>;

QSize ScreenSize();
void Install(Handler handler);

} // namespace ScreenSeam
} // namespace vardomel
