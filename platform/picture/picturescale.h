#pragma once

#include <QRect>
#include <QSize>

namespace vardomel {

// The scales of the picture pane, by index: 200%, 100%, 50%, 25% and "Prop." (as large as
// fits the room, keeping the proportions).
inline constexpr int kScaleCount = 5;
inline constexpr int kProportionalScale = 4;

// Where a picture of that size goes in a scroll box of that size: the room is the box less
// 14 pixels each way; the picture is scaled by the index's factor and centred where it is
// smaller than the room, else placed at the start. An index outside 0 .. 4 counts as 4.
QRect PictureRectangle(int scaleIndex, QSize picture, QSize scrollBox);

} // namespace vardomel
