/*
 * Tests the picture converter. Small streams in each supported format are built by hand or with
 * Qt's writers and handed to a TConver2Bmp through its Stream pointer and Extension. Convert must
 * then decode them into a picture of the right kind and size, and of the right colour for lossless
 * formats. Further tests check the extension table, check that truncated or inconsistent streams
 * fail and leave no picture, and check that a failed Convert clears the previous picture. Each
 * test keeps its bytes in a local that outlives the converter.
 */
#include "platform/picture/conver2bmp.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A 4 by 2 picture with a different colour in every pixel.
QImage Sample()
{
    // Pixel (x, y) is (40x + 20, 100y + 30, 50); the tests check pixel (3, 1), which is (140, 130,
    // 50).
    QImage image(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(40 * x + 20, 100 * y + 30, 50));
    return image;
}

QByteArray Saved(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save is reported per format, and the buffer's bytes, possibly empty, are returned
    // anyway.
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

void PutWord(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// An uncompressed true-colour Targa file of the sample, bottom row first.
QByteArray Targa()
{
    // The 18-byte header holds width 4 at offset 12, height 2 at offset 14 and 24 bits per pixel
    // at offset 16, matching Sample.
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    PutWord(bytes, 12, 4);
    PutWord(bytes, 14, 2);
    bytes[16] = 24;
    const QImage image = Sample();
    // Rows are written from y = 1 down to 0, and each pixel as blue, green, red, for 18 + 8 × 3 =
    // 42 bytes in all.
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 4; ++x) {
            const QRgb c = image.pixel(x, y);
            bytes += char(qBlue(c));
            bytes += char(qGreen(c));
            bytes += char(qRed(c));
        }
    return bytes;
}

// A one-pixel GIF in a two-colour palette.
QByteArray Gif()
{
    return QByteArray::fromHex("47494638396101000100800000ff000000ff0021f90401000000002c000000"
                               "00010001000002024401003b");
}

// An Autodesk Animator picture of the sample, in a palette where index i is (i, 2i, 3i) / 4.
QByteArray AutodeskCel()
{
    QByteArray bytes(32, '\0');
    PutWord(bytes, 0, 0x9119);
    // Width 4 and height 2 follow the leading word; the 256-entry palette starts at byte 32.
    PutWord(bytes, 2, 4);
    PutWord(bytes, 4, 2);
    bytes[10] = 8;
    qToLittleEndian<quint32>(8, bytes.data() + 12);
    // The modulo keeps each palette channel within 0..63; entry 24 is (6, 12, 18).
    for (int i = 0; i < 256; ++i) {
        bytes += char((i / 4) % 64);
        bytes += char((i / 2) % 64);
        bytes += char((3 * i / 4) % 64);
    }
    // The pixel bytes are indexes 0, 8, ..., 56, so pixel (x, y) has index 8 × (4y + x), and pixel
    // (3, 0) has index 24.
    for (int i = 0; i < 8; ++i)
        bytes += char(i * 8);
    return bytes;
}

// A 24-bit PCX file of the sample: one plane per colour, run-length coded.
QByteArray Pcx()
{
    QByteArray bytes(128, '\0');
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    // Right and bottom are inclusive, so 0..3 by 0..1 gives 4 by 2 pixels.
    PutWord(bytes, 8, 3);  // right
    PutWord(bytes, 10, 1); // bottom
    PutWord(bytes, 12, 72);
    PutWord(bytes, 14, 72);
    bytes[65] = 3;
    PutWord(bytes, 66, 4);
    PutWord(bytes, 68, 1);
    const QImage image = Sample();
    // Each line holds its red plane, then its green plane, then its blue plane, with every value
    // written as a two-byte run.
    for (int y = 0; y < 2; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < 4; ++x) {
                const QRgb c = image.pixel(x, y);
                bytes += char(0xC1); // a run of one: every byte is coded the same way
                bytes += char(plane == 0 ? qRed(c) : plane == 1 ? qGreen(c) : qBlue(c));
            }
    return bytes;
}

// A run-length coded bitmap of 4 by 2 pixels in an eight-bit palette (grey levels).
QByteArray RunLengthBitmap()
{
    QByteArray data = QByteArray::fromHex("0440"
                                          "0000"
                                          "0480"
                                          "0000"
                                          "0001");
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Pixel data starts after the 54-byte header and the 256 palette entries of 4 bytes each: 54 +
    // 1024 = 1078.
    const int offset = 54 + 256 * 4;
    // The file size counts the pixel data but not the two padding bytes appended at the end.
    qToLittleEndian<quint32>(quint32(offset + data.size()), bytes.data() + 2);
    qToLittleEndian<quint32>(offset, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    qToLittleEndian<qint32>(4, bytes.data() + 18);
    qToLittleEndian<qint32>(2, bytes.data() + 22);
    PutWord(bytes, 26, 1);
    PutWord(bytes, 28, 8);
    qToLittleEndian<quint32>(1, bytes.data() + 30); // RLE8
    qToLittleEndian<quint32>(quint32(data.size()), bytes.data() + 34);
    // Entry i is grey level i: blue, green and red are all i, followed by a zero byte.
    for (int i = 0; i < 256; ++i)
        bytes += QByteArray(3, char(i)) + '\0';
    return bytes + data + QByteArray(2, '\0'); // padding after the end code is allowed
}

// A placeable Windows metafile, 400 by 200 units at 1440 units per inch, holding one
// rectangle: 20 by 10 pixels at 72 dots per inch.
QByteArray Metafile()
{
    QByteArray bytes(22, '\0');
    qToLittleEndian<quint32>(0x9AC6CDD7, bytes.data());
    // 400 by 200 units at 1440 per inch gives 400 / 1440 × 72 = 20 by 10 pixels at 72 dots per
    // inch, the size Fixtures expects.
    PutWord(bytes, 10, 400);
    PutWord(bytes, 12, 200);
    PutWord(bytes, 14, 1440);
    // The checksum is the XOR of the ten words before it.
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(bytes.constData() + i);
    PutWord(bytes, 20, checksum);
    const QByteArray records = QByteArray::fromHex("07000000"
                                                   "1b04"
                                                   "9600"
                                                   "2c01"
                                                   "3200"
                                                   "6400"
                                                   "03000000"
                                                   "0000");
    QByteArray header(18, '\0');
    PutWord(header, 0, 1);
    PutWord(header, 2, 9);
    PutWord(header, 4, 0x0300);
    // The file size is counted in 16-bit words: (18 + 20) / 2 = 19.
    qToLittleEndian<quint32>(quint32((header.size() + records.size()) / 2), header.data() + 6);
    qToLittleEndian<quint32>(7, header.data() + 12);
    return bytes + header + records;
}

// A Dr. Halo CUT picture of 4 by 2 palette indexes: per line its byte count, then runs.
QByteArray HaloCut()
{
    QByteArray bytes(6, '\0');
    PutWord(bytes, 0, 4);
    PutWord(bytes, 2, 2);
    for (int y = 0; y < 2; ++y) {
        // The line's byte count, 6, covers the count byte, the four pixel bytes and the closing
        // zero.
        bytes += QByteArray::fromHex("0600");
        bytes += char(4); // four literal bytes follow
        for (int x = 0; x < 4; ++x)
            bytes += char(40 * x + 100 * y);
        bytes += char(0); // end of line
    }
    return bytes;
}

struct Fixture
{
    const char* Extension;
    QByteArray Bytes;
    int Kind;
    QSize Size;
    bool Exact; // the colours survive (not a lossy format)
};

std::vector<Fixture> Fixtures()
{
    // The same BMP bytes appear under both .bmp and .DIB, and "ico" has no dot. Exact is false for
    // JPEG, for the greyscale PGM, and for the formats whose content is not the sample's colours.
    return {
        {".bmp", Saved(Sample(), "bmp"), TConver2Bmp::BitmapPicture, {4, 2}, true},
        {".DIB", Saved(Sample(), "bmp"), TConver2Bmp::BitmapPicture, {4, 2}, true},
        {"ico", Saved(Sample(), "ico"), TConver2Bmp::IconPicture, {4, 2}, true},
        {".JPG", Saved(Sample(), "jpg", 100), TConver2Bmp::BitmapPicture, {4, 2}, false},
        {".jpeg", Saved(Sample(), "jpg", 100), TConver2Bmp::BitmapPicture, {4, 2}, false},
        {".gif", Gif(), TConver2Bmp::BitmapPicture, {1, 1}, false},
        {".ppm", Saved(Sample(), "ppm"), TConver2Bmp::BitmapPicture, {4, 2}, true},
        {".pgm",
         Saved(Sample().convertToFormat(QImage::Format_Grayscale8), "pgm"),
         TConver2Bmp::BitmapPicture,
         {4, 2},
         false},
        {".tga", Targa(), TConver2Bmp::BitmapPicture, {4, 2}, true},
        {".cel", AutodeskCel(), TConver2Bmp::BitmapPicture, {4, 2}, false},
        {".pcx", Pcx(), TConver2Bmp::BitmapPicture, {4, 2}, true},
        {".rle", RunLengthBitmap(), TConver2Bmp::BitmapPicture, {4, 2}, false},
        {".wmf", Metafile(), TConver2Bmp::MetafilePicture, {20, 10}, false},
        {".cut", HaloCut(), TConver2Bmp::BitmapPicture, {4, 2}, false},
    };
}

class Conver2Bmp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // argc and argv are static because Qt keeps references to them for the application's whole
        // life. The static QGuiApplication is created once and lives until the process ends.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
    }
};

TEST_F(Conver2Bmp, TypeOfExtensionFollowsTheTable)
{
    const std::pair<const char*, int> cases[] = {
        {".bmp", 3},  {"BMP", 3},   {" .Rle ", 3}, {".dib", 3}, {".ico", 2},   {".JPG", 4},
        {"jpeg", 4},  {".gif", 5},  {".tga", 6},   {".vda", 6}, {".ppm", 8},   {".PBM", 8},
        {".cel", 9},  {".pic", 9},  {".pcx", 7},   {".pcc", 7}, {".txt", -1},  {".rtf", -1},
        {".cut", 11}, {".emf", -1}, {"", -1},      {".", -1},   {"..bmp", -1}, {".bmpx", -1},
    };
    for (const auto& [extension, type] : cases)
        EXPECT_EQ(TConver2Bmp::TypeOfExtension(extension), type) << extension;
    EXPECT_TRUE(TConver2Bmp::RegisteredFilter().contains("|*.jpg"));
    EXPECT_FALSE(TConver2Bmp::RegisteredFilter().contains("|*.txt"));
}

TEST_F(Conver2Bmp, DecodesEachTypeFromItsStream)
{
    for (const Fixture& fixture : Fixtures()) {
        TConver2Bmp converter;
        converter.Stream = &fixture.Bytes;
        converter.Extension = fixture.Extension;
        ASSERT_TRUE(converter.Convert()) << fixture.Extension;
        EXPECT_EQ(converter.PictureKind, fixture.Kind) << fixture.Extension;
        const QImage picture = converter.Picture();
        EXPECT_EQ(picture.size(), fixture.Size) << fixture.Extension;
        if (fixture.Exact) {
            EXPECT_EQ(picture.pixel(3, 1), Sample().pixel(3, 1)) << fixture.Extension;
        }
    }
}

TEST_F(Conver2Bmp, AutodeskPaletteIsSpreadToEightBits)
{
    const QByteArray cel = AutodeskCel();
    TConver2Bmp converter;
    converter.Stream = &cel;
    converter.Extension = ".pic";
    ASSERT_TRUE(converter.Convert());
    // Pixel (3, 0) holds index 24: (6, 12, 18) in 6 bits, each c becomes 4c + c / 16.
    EXPECT_EQ(converter.Bitmap().pixel(3, 0), qRgb(24, 48, 73));
}

TEST_F(Conver2Bmp, RefusesTruncatedAndLyingStreams)
{
    for (const Fixture& fixture : Fixtures()) {
        for (const qsizetype keep :
             {qsizetype(0), qsizetype(10), fixture.Bytes.size() / 2, fixture.Bytes.size() - 3}) {
            const QByteArray cut = fixture.Bytes.left(keep);
            TConver2Bmp converter;
            converter.Stream = &cut;
            converter.Extension = fixture.Extension;
            EXPECT_FALSE(converter.Convert()) << fixture.Extension << " cut to " << keep;
            EXPECT_EQ(converter.PictureKind, TConver2Bmp::NoPicture);
            EXPECT_TRUE(converter.Picture().isNull());
        }
    }
    // A JPEG stream handed over as a bitmap, and a Targa header claiming a huge picture.
    const QByteArray jpeg = Saved(Sample(), "jpg");
    QByteArray huge = Targa();
    // The width and height words claim 60000 by 60000, while only 8 pixels follow.
    PutWord(huge, 12, 60000);
    PutWord(huge, 14, 60000);
    QByteArray celLying = AutodeskCel();
    // The width word now claims 400, while only 8 pixel bytes follow.
    PutWord(celLying, 2, 400);
    // JPEG bytes under a .bmp extension must fail rather than decode.
    for (const auto& [bytes, extension] :
         {std::pair{jpeg, ".bmp"}, std::pair{huge, ".tga"}, std::pair{celLying, ".cel"}}) {
        TConver2Bmp converter;
        converter.Stream = &bytes;
        converter.Extension = extension;
        EXPECT_FALSE(converter.Convert()) << extension;
    }
}

TEST_F(Conver2Bmp, KeepsTheLastPictureUntilTheNextConvert)
{
    const QByteArray good = Saved(Sample(), "bmp");
    const QByteArray empty;
    TConver2Bmp converter;
    converter.Stream = &good;
    converter.Extension = ".bmp";
    ASSERT_TRUE(converter.Convert());
    EXPECT_FALSE(converter.Bitmap().isNull());
    // A failed Convert also clears the picture of the previous successful one, so Bitmap is null
    // afterwards.
    converter.Stream = &empty;
    EXPECT_FALSE(converter.Convert());
    EXPECT_TRUE(converter.Bitmap().isNull());
    converter.Stream = nullptr;
    EXPECT_FALSE(converter.Convert());
}

} // namespace
