#include "platform/ui/imagelist.h"

namespace vardomel {

ImageList::ImageList(QString name, QSize pictureSize)
    : name_(std::move(name)), pictureSize_(pictureSize)
{
}

int ImageList::Add(const QPixmap& picture)
{
    if (picture.size() == pictureSize_)
        pictures_.append(picture);
    else
        pictures_.append(
            picture.scaled(pictureSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return pictures_.size() - 1;
}

QPixmap ImageList::Picture(int index) const
{
    return HasPicture(index) ? pictures_.at(index) : QPixmap();
}

QIcon ImageList::Icon(int index) const
{
    return HasPicture(index) ? QIcon(pictures_.at(index)) : QIcon();
}

} // namespace vardomel
