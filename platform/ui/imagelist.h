#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

namespace vardomel {

// A numbered list of pictures of one size, which lists, trees, menus and tool bars choose
// from by index. Pictures of another size are scaled when added. Asking for an index
// outside the list gives a null picture (or null icon), never a crash.
class ImageList
{
public:
    ImageList(QString name, QSize pictureSize);

    const QString& Name() const { return name_; }
    QSize PictureSize() const { return pictureSize_; }
    int Count() const { return pictures_.size(); }
    bool HasPicture(int index) const { return index >= 0 && index < pictures_.size(); }

    // Appends a picture; returns its index.
    int Add(const QPixmap& picture);
    QPixmap Picture(int index) const;
    QIcon Icon(int index) const;

private:
    QString name_;
    QSize pictureSize_;
    QVector<QPixmap> pictures_;
};

} // namespace vardomel
