#include "platform/picture/picturescale.h"

#include <algorithm>

namespace vardomel {

QRect PictureRectangle(int scaleIndex, QSize picture, QSize scrollBox)
{
    const int roomWidth = scrollBox.width() - 14;
    const int roomHeight = scrollBox.height() - 14;
    const int w = picture.width();
    const int h = picture.height();
    double factor = 1.0;
    switch (scaleIndex) {
    case 0:
        factor = 2.0;
        break;
    case 1:
        factor = 1.0;
        break;
    case 2:
        factor = 0.5;
        break;
    case 3:
        factor = 0.25;
        break;
    default: {
        const double across = w < 1 ? 0.0 : double(roomWidth) / w;
        const double down = h < 1 ? 0.0 : double(roomHeight) / h;
        factor = std::max(0.0, std::min(across, down));
    }
    }
    const int scaledWidth = int(w * factor);
    const int scaledHeight = int(h * factor);
    const int left = scaledWidth < roomWidth ? (roomWidth - scaledWidth) / 2 : 0;
    const int top = scaledHeight < roomHeight ? (roomHeight - scaledHeight) / 2 : 0;
    return QRect(left, top, scaledWidth, scaledHeight);
}

} // namespace vardomel
