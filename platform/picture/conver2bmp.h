#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Turns a picture held in memory into something the viewer can paint: a bitmap, an icon or
// a metafile (all three held as images here), by the picture type of its file extension.
// The stream is untrusted: a picture that cannot be decoded, a truncated one included,
// leaves no picture (kind -1).
class TConver2Bmp
{
public:
    enum PictureKindValue
    {
        NoPicture = -1,
        MetafilePicture = 1,
        IconPicture = 2,
        BitmapPicture = 3,
    };

    // The picture types by extension, 1 .. 11; -1 when the extension names none of them or
    // no decoder for its type is installed on this machine. The extension may lack its dot
    // and is compared without regard to case.
    static int TypeOfExtension(const QString& extension);
    // "|*.bmp|*.dib..." over the extensions this machine can decode.
    static QString RegisteredFilter();

    // Forgets the pictures; the kind becomes -1.
    void Reset();
    // Decodes Stream by Extension. True when a picture was decoded.
    bool Convert();

    const QByteArray* Stream = nullptr; // not owned
    QString Extension;
    int PictureKind = NoPicture;

    const QImage& Bitmap() const { return bitmap_; }
    const QImage& Icon() const { return icon_; }
    const QImage& Metafile() const { return metafile_; }
    // The picture of the current kind; a null image for kind -1.
    QImage Picture() const;

private:
    QImage bitmap_;
    QImage icon_;
    QImage metafile_;
};
