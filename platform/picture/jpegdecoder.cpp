#include "platform/picture/jpegdecoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vardomel {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// decoding routine. Warnings (a premature end of data, corrupt entropy codes) count as errors
// too, so that a damaged picture is refused instead of being shown half grey.
struct ErrorManager
{
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1);
}

void FailOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ExitOnError(info);
}

// The state the decoding routine works on lives outside its frame, so nothing it changes
// is lost or undefined after a jump.
struct Decoding
{
    jpeg_decompress_struct Info{};
    ErrorManager Errors{};
    QImage Image;
    std::vector<JSAMPLE> Row; // CMYK samples of one line
};

void CmykToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = uchar(c * k / 255);
        rgb[1] = uchar(m * k / 255);
        rgb[2] = uchar(y * k / 255);
    }
}

bool Decode(Decoding& d, const QByteArray& bytes)
{
    if (setjmp(d.Errors.Jump) != 0)
        return false;
    jpeg_mem_src(&d.Info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&d.Info, TRUE) != JPEG_HEADER_OK)
        return false;
    const bool cmyk = d.Info.jpeg_color_space == JCS_CMYK || d.Info.jpeg_color_space == JCS_YCCK;
    d.Info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const qint64 pixels = qint64(d.Info.image_width) * d.Info.image_height;
    if (pixels <= 0 || pixels > kMaxPicturePixels)
        return false;
    jpeg_start_decompress(&d.Info);
    const JDIMENSION width = d.Info.output_width;
    d.Image = QImage(int(width), int(d.Info.output_height), QImage::Format_RGB888);
    if (d.Image.isNull())
        return false;
    d.Row.assign(size_t(width) * size_t(d.Info.output_components), 0);
    while (d.Info.output_scanline < d.Info.output_height) {
        const int y = int(d.Info.output_scanline);
        JSAMPROW rows[1] = {cmyk ? d.Row.data() : d.Image.scanLine(y)};
        if (jpeg_read_scanlines(&d.Info, rows, 1) != 1)
            return false;
        if (cmyk)
            CmykToRgb(d.Row.data(), d.Image.scanLine(y), width, d.Info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&d.Info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return {};
    Decoding d;
    d.Info.err = jpeg_std_error(&d.Errors.Base);
    d.Errors.Base.error_exit = ExitOnError;
    d.Errors.Base.emit_message = FailOnWarning;
    jpeg_create_decompress(&d.Info);
    const bool decoded = Decode(d, bytes);
    jpeg_destroy_decompress(&d.Info);
    return decoded ? d.Image : QImage();
}

} // namespace vardomel
