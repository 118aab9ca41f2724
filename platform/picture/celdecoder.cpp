#include "platform/picture/celdecoder.h"

#include "platform/picture/jpegdecoder.h"

#include <QtEndian>

#include <cstring>

namespace vardomel {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kPaletteSize = 768;
constexpr quint16 kMagic = 0x9119;

quint16 Word(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

QImage DecodeAutodeskCel(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize + kPaletteSize || Word(bytes, 0) != kMagic)
        return {};
    const int width = Word(bytes, 2);
    const int height = Word(bytes, 4);
    const int bitsPerPixel = uchar(bytes[10]);
    const int compression = uchar(bytes[11]);
    const quint32 dataSize = qFromLittleEndian<quint32>(bytes.constData() + 12);
    const qint64 pixels = qint64(width) * height;
    if (width == 0 || height == 0 || bitsPerPixel != 8 || compression != 0 ||
        pixels > kMaxPicturePixels || dataSize != pixels ||
        bytes.size() - kHeaderSize - kPaletteSize < pixels)
        return {};

    QList<QRgb> palette;
    palette.reserve(256);
    const auto* colours = reinterpret_cast<const uchar*>(bytes.constData() + kHeaderSize);
    for (int i = 0; i < 256; ++i, colours += 3) {
        if (colours[0] > 63 || colours[1] > 63 || colours[2] > 63)
            return {};
        // 6-bit components spread over the full 8-bit range.
        auto spread = [](uchar c) { return (c << 2) | (c >> 4); };
        palette << qRgb(spread(colours[0]), spread(colours[1]), spread(colours[2]));
    }
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.setColorTable(palette);
    const char* data = bytes.constData() + kHeaderSize + kPaletteSize;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data + qint64(y) * width, size_t(width));
    return image;
}

} // namespace vardomel
