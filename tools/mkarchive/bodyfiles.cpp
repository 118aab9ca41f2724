#include "tools/mkarchive/bodyfiles.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vardomel::mkarchive {

namespace {

struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JumpOnJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

std::vector<JSAMPLE> GradientPixels(int width, int height, int seed)
{
    std::vector<JSAMPLE> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            const bool band = ((x + seed * 7) / 16 + y / 16) % 5 == 0;
            pixels[at] = static_cast<JSAMPLE>((x * 255 / std::max(1, width - 1) + seed * 40) % 256);
            pixels[at + 1] = static_cast<JSAMPLE>(y * 255 / std::max(1, height - 1));
            pixels[at + 2] = static_cast<JSAMPLE>(band ? 230 : 90 + seed * 20 % 100);
        }
    }
    return pixels;
}

// Compresses RGB pixels; the only place that deals with libjpeg's setjmp error road, so
// it holds no objects with destructors across the jump.
bool CompressRgb(const JSAMPLE* pixels, int width, int height, unsigned char** out,
                 unsigned long* outSize)
{
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnJpegError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(pixels) + info.next_scanline * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

QByteArray PdfString(const QString& text)
{
    QByteArray escaped;
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return '(' + escaped + ')';
}

QByteArray PdfPageContent(const QString& title, const QStringList& lines)
{
    QByteArray content = "BT\n/F1 18 Tf\n72 770 Td\n" + PdfString(title) + " Tj\n/F1 11 Tf\n";
    for (const QString& line : lines)
        content += "0 -18 Td\n" + PdfString(line) + " Tj\n";
    content += "ET\n";
    return content;
}

QByteArray RtfText(const QString& text)
{
    QByteArray escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            escaped += '\\';
            escaped += c.toLatin1();
        } else if (c.unicode() < 128) {
            escaped += c.toLatin1();
        } else {
            escaped += "\\u" + QByteArray::number(static_cast<qint16>(c.unicode())) + '?';
        }
    }
    return escaped;
}

} // namespace

QByteArray MakeJpegPicture(int width, int height, int seed)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::vector<JSAMPLE> pixels = GradientPixels(width, height, seed);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressRgb(pixels.data(), width, height, &buffer, &size);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    if (!ok || !buffer)
        return {};
    return QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
}

QByteArray MakePdfDocument(const QString& title, const QStringList& lines)
{
    const QByteArray content = PdfPageContent(title, lines);
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xrefOffset = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf;
}

QByteArray MakeRtfDocument(const QString& title, const QStringList& paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                     "\\f0\\fs28\\b " +
                     RtfText(title) + "\\b0\\par\r\n\\fs22 ";
    for (const QString& paragraph : paragraphs)
        rtf += RtfText(paragraph) + "\\par\r\n";
    rtf += "}\r\n";
    return rtf;
}

QByteArray MakePlainText(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

} // namespace vardomel::mkarchive
