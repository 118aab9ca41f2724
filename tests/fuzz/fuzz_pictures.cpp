// Feeds arbitrary bytes to the picture decoders of our own (Autodesk Animator pictures, the
// libjpeg glue) and to the checks put before Qt's bitmap and GIF readers. The first byte
// chooses the type; a decoded picture must have the size its header promised.
#include "platform/picture/celdecoder.h"
#include "platform/picture/conver2bmp.h"
#include "platform/picture/jpegdecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const QImage image = vardomel::DecodeAutodeskCel(bytes);
        if (!image.isNull() && qint64(image.width()) * image.height() > bytes.size())
            std::abort();
        break;
    }
    case 1:
        vardomel::DecodeJpeg(bytes);
        break;
    default: {
        TConver2Bmp converter;
        converter.Stream = &bytes;
        converter.Extension = data[0] % 4 == 2 ? QStringLiteral(".bmp") : QStringLiteral(".gif");
        converter.Convert();
        if (converter.PictureKind != TConver2Bmp::NoPicture && converter.Picture().isNull())
            std::abort();
    }
    }
    return 0;
}
