#include "platform/picture/conver2bmp.h"

#include "platform/picture/celdecoder.h"
#include "platform/picture/jpegdecoder.h"
#include "platform/picture/magickdecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <array>
#include <cstdlib>
#include <functional>

namespace {

using Decoder = std::function<QImage(const QByteArray&)>;

struct PictureFormat
{
    int Type;
    std::initializer_list<const char*> Extensions;
    // The name of the Qt image reader or GraphicsMagick coder, empty for our own decoders.
    const char* Reader;
    bool ThroughMagick;
};

const std::array<PictureFormat, 12>& Formats()
{
    static const std::array<PictureFormat, 12> formats = {{
        {1, {".wmf"}, "WMF", true},
        {1, {".emf"}, "EMF", true}, // no decoder here reads enhanced metafiles yet
        {2, {".ico"}, "ico", false},
        {3, {".bmp", ".rle", ".dib"}, "bmp", false},
        {4, {".jpeg", ".jpg"}, "", false},
        {5, {".gif"}, "gif", false},
        {6, {".vst", ".vda", ".tga", ".icb"}, "TGA", true},
        {7, {".scr", ".pcc", ".pcx"}, "PCX", true},
        {8, {".ppm", ".pgm", ".pbm"}, "ppm", false},
        {9, {".pic", ".cel"}, "", false},
        {10, {".pcd"}, "PCD", true},
        {11, {".cut"}, "CUT", true},
    }};
    return formats;
}

QString NormalExtension(const QString& extension)
{
    QString normal = extension.trimmed().toLower();
    if (!normal.startsWith(u'.'))
        normal.prepend(u'.');
    return normal;
}

bool DecoderInstalled(const PictureFormat& format)
{
    const QByteArray reader(format.Reader);
    if (reader.isEmpty())
        return true;
    if (format.ThroughMagick)
        return vardomel::MagickDecodes(reader);
    return QImageReader::supportedImageFormats().contains(reader);
}

const PictureFormat* FormatOf(const QString& extension)
{
    const QString normal = NormalExtension(extension);
    for (const PictureFormat& format : Formats()) {
        for (const char* known : format.Extensions) {
            if (normal == QLatin1String(known))
                return DecoderInstalled(format) ? &format : nullptr;
        }
    }
    return nullptr;
}

QImage ReadWithQt(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > vardomel::kMaxPicturePixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

quint32 Dword(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Qt's bitmap reader fills the rows a truncated file lacks: check that the pixel data the
// header announces is there. Run-length coded data must end with its end-of-bitmap code.
bool BitmapComplete(const QByteArray& bytes)
{
    if (bytes.size() < 34)
        return false;
    const qint64 offset = Dword(bytes, 10);
    const qint64 width = qint32(Dword(bytes, 18));
    const qint64 height = std::abs(qint64(qint32(Dword(bytes, 22))));
    const int bitsPerPixel = qFromLittleEndian<quint16>(bytes.constData() + 28);
    const quint32 compression = Dword(bytes, 30);
    if (compression == 1 || compression == 2) { // RLE8, RLE4
        qsizetype last = bytes.size() - 1;
        while (last > offset && bytes[last] == '\0')
            --last; // padding after the data
        return last > offset && bytes[last] == '\1' && bytes[last - 1] == '\0';
    }
    if (compression != 0 && compression != 3)
        return true; // left to the reader
    if (width <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32 ||
        width * height > vardomel::kMaxPicturePixels)
        return false;
    const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
    return offset + stride * height <= bytes.size();
}

// Qt's GIF reader shows what it got of a truncated file: a whole file ends with its trailer.
bool GifComplete(const QByteArray& bytes)
{
    return bytes.endsWith(';');
}

QImage Decode(const PictureFormat& format, const QByteArray& bytes)
{
    if (format.Type == 3 && !BitmapComplete(bytes))
        return {};
    if (format.Type == 5 && !GifComplete(bytes))
        return {};
    if (format.Type == 4)
        return vardomel::DecodeJpeg(bytes);
    if (format.Type == 9)
        return vardomel::DecodeAutodeskCel(bytes);
    if (format.ThroughMagick)
        return vardomel::DecodeWithMagick(bytes, format.Reader);
    return ReadWithQt(bytes, format.Reader);
}

} // namespace

int TConver2Bmp::TypeOfExtension(const QString& extension)
{
    const PictureFormat* format = FormatOf(extension);
    return format ? format->Type : -1;
}

QString TConver2Bmp::RegisteredFilter()
{
    QString filter;
    for (const PictureFormat& format : Formats()) {
        if (!DecoderInstalled(format))
            continue;
        for (const char* extension : format.Extensions)
            filter += QStringLiteral("|*") + QLatin1String(extension);
    }
    return filter;
}

void TConver2Bmp::Reset()
{
    bitmap_ = {};
    icon_ = {};
    metafile_ = {};
    PictureKind = NoPicture;
}

bool TConver2Bmp::Convert()
{
    Reset();
    const PictureFormat* format = FormatOf(Extension);
    if (!format || !Stream || Stream->isEmpty())
        return false;
    QImage picture = Decode(*format, *Stream);
    if (picture.isNull())
        return false;
    switch (format->Type) {
    case 1:
        metafile_ = std::move(picture);
        PictureKind = MetafilePicture;
        break;
    case 2:
        icon_ = std::move(picture);
        PictureKind = IconPicture;
        break;
    default:
        bitmap_ = std::move(picture);
        PictureKind = BitmapPicture;
    }
    return true;
}

QImage TConver2Bmp::Picture() const
{
    switch (PictureKind) {
    case MetafilePicture:
        return metafile_;
    case IconPicture:
        return icon_;
    case BitmapPicture:
        return bitmap_;
    default:
        return {};
    }
}
