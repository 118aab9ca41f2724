#include "platform/picture/magickdecoder.h"

#include "platform/picture/jpegdecoder.h"

#ifdef VARDOMEL_HAVE_GRAPHICSMAGICK
#include <magick/api.h>

#include <QMutex>

#include <cstring>
#include <memory>
#endif

namespace vardomel {

#ifdef VARDOMEL_HAVE_GRAPHICSMAGICK
namespace {

void StartMagick()
{
    static const bool started = [] {
        InitializeMagick(nullptr);
        SetMagickResourceLimit(PixelsResource, kMaxPicturePixels);
        SetMagickResourceLimit(MemoryResource, qint64(1) << 30);
        // Never spill a huge picture to a disk cache.
        SetMagickResourceLimit(DiskResource, 0);
        return true;
    }();
    (void)started;
}

struct ImageDeleter
{
    void operator()(Image* image) const { DestroyImageList(image); }
};
struct InfoDeleter
{
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};

} // namespace

bool MagickDecodes(const QByteArray& coder)
{
    StartMagick();
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    const MagickInfo* info = GetMagickInfo(coder.constData(), &exception);
    DestroyExceptionInfo(&exception);
    return info && info->decoder;
}

QImage DecodeWithMagick(const QByteArray& bytes, const QByteArray& coder)
{
    if (bytes.isEmpty() || coder.size() >= MaxTextExtent)
        return {};
    StartMagick();
    std::unique_ptr<ImageInfo, InfoDeleter> info(CloneImageInfo(nullptr));
    std::strcpy(info->magick, coder.constData());
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    std::unique_ptr<Image, ImageDeleter> image(
        BlobToImage(info.get(), bytes.constData(), size_t(bytes.size()), &exception));
    // A warning means the coder met damaged data and made up the rest: refuse it.
    const bool damaged = exception.severity != UndefinedException;
    DestroyExceptionInfo(&exception);
    if (!image || damaged || image->columns == 0 || image->rows == 0)
        return {};
    const qint64 pixels = qint64(image->columns) * qint64(image->rows);
    if (pixels > kMaxPicturePixels)
        return {};
    QImage picture(int(image->columns), int(image->rows), QImage::Format_RGBA8888);
    if (picture.isNull())
        return {};
    GetExceptionInfo(&exception);
    const MagickPassFail dispatched = DispatchImage(image.get(), 0, 0, image->columns, image->rows,
                                                    "RGBA", CharPixel, picture.bits(), &exception);
    DestroyExceptionInfo(&exception);
    if (dispatched != MagickPass)
        return {};
    return picture;
}

#else

bool MagickDecodes(const QByteArray&)
{
    return false;
}

QImage DecodeWithMagick(const QByteArray&, const QByteArray&)
{
    return {};
}

#endif

} // namespace vardomel
