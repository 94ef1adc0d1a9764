// SPDX-License-Identifier: MIT
#include "tst_vtf.h"

#include "coresupport.h"
#include "formats/vmt.h"
#include "formats/vtf.h"
#include "vtfwriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

// Overwrites two bytes in place at a byte offset, low byte first, on any host. There is no bounds
// check, so `at + 2` must not pass the end of `bytes`. Odd offsets are allowed: the tests patch
// the depth at 63. `data()` detaches a shared array first, so a patched copy leaves the array it
// was copied from unchanged.
void put16(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The four-byte counterpart of put16, under the same bounds rule; a value of 6 at offset 8 writes
// 06 00 00 00 to bytes 8 to 11.
void put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

} // namespace

// Each channel is a linear step in x and y, taken modulo 256, so the picture is the same on every
// run and needs no stored file. Pixel (0, 0) is red 3, green 100, blue 200, alpha 255, and (1, 0)
// is 32, 111, 205, 252. Pixels less than 128 apart in both directions differ in red or green
// alone, so they still differ when a format drops alpha. A single column repeats every 256 rows.
QImage distinctPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((x * 29 + y * 7 + 3) & 0xff, (x * 11 + y * 31 + 100) & 0xff,
                                 (x * 5 + y * 17 + 200) & 0xff, (255 - x * 3 - y * 13) & 0xff));
    }
    return image;
}

// Returns an empty string when the pictures match, otherwise the first mismatch in row order.
// Pixels are compared as the QRgb values that pixel() gives, so two images of different storage
// formats can match; one without an alpha channel reads as alpha 255.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    // Has to come first: the loops below take their bounds from `expected` and would ask a smaller
    // `actual` for pixels outside it.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, not %3 x %4")
                .arg(actual.width())
                .arg(actual.height())
                .arg(expected.width())
                .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // Both values print as eight hexadecimal digits in the order alpha, red, green, blue,
            // so opaque red is ffff0000.
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                        .arg(x)
                        .arg(y)
                        .arg(actual.pixel(x, y), 8, 16, QChar(u'0'))
                        .arg(expected.pixel(x, y), 8, 16, QChar(u'0'));
        }
    }
    return QString();
}

// Goes through a complete file in memory, so a test that uses it covers header parsing and data
// placement as well as pixel conversion.
VtfResult decoded(const VtfTexture &texture)
{
    return decodeVtf(vtfFileBytes(texture));
}

// Makes a texture whose largest mipmap repeats one compressed block. `block` must be as long as
// one block of `format`: 8 bytes for the DXT1 kinds, 16 for DXT3 and DXT5, where an alpha half
// precedes the colour half.
VtfTexture blockTexture(quint32 format, int width, int height, const QByteArray &block)
{
    VtfTexture texture;
    texture.format = format;
    texture.width = quint16(width);
    texture.height = quint16(height);
    // The byte count covers whole blocks, so partly filled ones at the edges are included: 3 x 5
    // in DXT1 is one block across and two down, 16 bytes, and the 8-byte block is repeated twice.
    const qint64 bytes = vtfImageBytes(format, width, height);
    texture.image = block.repeated(bytes / block.size());
    return texture;
}

namespace {

// A texture source of `size` bytes that holds `head` and zeros after it,
// recording what is asked of it: a texture far larger than memory.
struct RecordingSource
{
    QByteArray head;
    // The length reported to the decoder, independent of `head`. It can be near 2^61, because only
    // the ranges asked for are ever allocated.
    qint64 size = 0;
    // Offset and length of each read, in the order asked; a range read twice is listed twice.
    QList<QPair<qint64, qint64>> reads;

    // The default box is an invalid QSize, which asks for the largest mipmap. `reads` is not
    // cleared here, so a second decode would add to the first one's record.
    VtfResult decode(QSize box = QSize())
    {
        return decodeVtf(
                size,
                [this](qint64 offset, qint64 length) {
                    reads << qMakePair(offset, length);
                    // mid() returns fewer bytes, or none, where the range passes the end of
                    // `head`; the zeros appended next bring the answer back to exactly `length`
                    // bytes. With a head of 96 bytes, a read of 16 at offset 90 gives 6 bytes of
                    // head and 10 zeros.
                    QByteArray bytes = head.mid(offset, length);
                    bytes.append(length - bytes.size(), '\0');
                    return bytes;
                },
                box);
    }
    // Adds up the lengths asked for, so comparing it with an exact figure catches a range read
    // twice as well as one read needlessly.
    qint64 bytesRead() const
    {
        qint64 total = 0;
        for (const auto &read : reads)
            total += read.second;
        return total;
    }
};

// Files by path, as a content folder holds them, and the reads asked.
struct Content
{
    QHash<QString, QByteArray> files;
    QStringList sizesAsked;
    QStringList readsAsked;

    // Both functions hold a pointer to this object, so it must outlive the view and stay where it
    // is. Each call is recorded before it is answered, so questions about absent files are listed
    // too.
    ContentFiles view()
    {
        return {[this](const QString &path) -> std::optional<qint64> {
                    sizesAsked << path;
                    // No value means that there is no such file; an empty file would give 0, which
                    // is a different answer.
                    if (!files.contains(path))
                        return std::nullopt;
                    return files.value(path).size();
                },
                [this](const QString &path) {
                    readsAsked << path;
                    return files.value(path);
                }};
    }
};

// Stands in for a texture in the lookup tests. Three bytes are enough because a lookup only asks
// whether the texture exists: no row expects a texture among its reads.
const QByteArray anyTexture = "VTF";

} // namespace

// Each row gives two pixels as stored bytes and the colours they must decode to. The two differ,
// so swapped pixels show up, and within the first pixel of the 32-bit rows every byte differs, so
// a swapped channel does too. Data holding a zero byte needs an explicit length, because
// QByteArray built from a plain C string stops at the first zero.
void VtfTest::uncompressedFormats_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QByteArray>("bytes"); // two pixels, as stored
    QTest::addColumn<QRgb>("first");
    QTest::addColumn<QRgb>("second");
    QTest::addColumn<bool>("alpha");

    const QRgb rgba = qRgba(0x11, 0x22, 0x33, 0x44);
    const QRgb rgba2 = qRgba(0x55, 0x66, 0x77, 0x88);
    QTest::newRow("RGBA8888") << quint32(VtfFormat::RGBA8888)
                              << QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88") << rgba << rgba2
                              << true;
    QTest::newRow("ABGR8888") << quint32(VtfFormat::ABGR8888)
                              << QByteArray("\x44\x33\x22\x11\x88\x77\x66\x55") << rgba << rgba2
                              << true;
    // Bytes G, B, A, R: VTFLib's conversion table gives ARGB8888 the channel
    // positions R=3, G=0, B=1, A=2, and srctools reads it so too.
    QTest::newRow("ARGB8888: stored as G, B, A, R")
            << quint32(VtfFormat::ARGB8888) << QByteArray("\x22\x33\x44\x11\x66\x77\x88\x55")
            << rgba << rgba2 << true;
    QTest::newRow("BGRA8888") << quint32(VtfFormat::BGRA8888)
                              << QByteArray("\x33\x22\x11\x44\x77\x66\x55\x88") << rgba << rgba2
                              << true;
    // The fourth bytes are 0x44 and 0x00, and both pixels must still come out with alpha 255.
    QTest::newRow("BGRX8888: the fourth byte ignored")
            << quint32(VtfFormat::BGRX8888) << QByteArray("\x33\x22\x11\x44\x77\x66\x55\x00", 8)
            << qRgb(0x11, 0x22, 0x33) << qRgb(0x55, 0x66, 0x77) << false;
    QTest::newRow("RGB888") << quint32(VtfFormat::RGB888) << QByteArray("\x11\x22\x33\x55\x66\x77")
                            << qRgb(0x11, 0x22, 0x33) << qRgb(0x55, 0x66, 0x77) << false;
    QTest::newRow("BGR888") << quint32(VtfFormat::BGR888) << QByteArray("\x33\x22\x11\x77\x66\x55")
                            << qRgb(0x11, 0x22, 0x33) << qRgb(0x55, 0x66, 0x77) << false;
    // Words 0x1c21 (1, 33, 3 from the lowest bits) and 0x801f (31, 0, 16);
    // 5 and 6 bits widen by repeating their top bits: 1 -> 8, 33 -> 134.
    QTest::newRow("RGB565: red in the lowest bits")
            << quint32(VtfFormat::RGB565) << QByteArray("\x21\x1c\x1f\x80") << qRgb(8, 134, 24)
            << qRgb(255, 0, 132) << false;
    QTest::newRow("BGR565: blue in the lowest bits")
            << quint32(VtfFormat::BGR565) << QByteArray("\x21\x1c\x1f\x80") << qRgb(24, 134, 8)
            << qRgb(132, 0, 255) << false;
    // 0x4321: blue 1, green 2, red 3, alpha 4; 0x0a0f: blue 15, red 10.
    QTest::newRow("BGRA4444") << quint32(VtfFormat::BGRA4444) << QByteArray("\x21\x43\x0f\x0a")
                              << qRgba(0x33, 0x22, 0x11, 0x44) << qRgba(0xaa, 0, 0xff, 0) << true;
    // 0x8c41: blue 1, green 2, red 3, alpha set; 0x021f: blue 31, green 16.
    QTest::newRow("BGRA5551") << quint32(VtfFormat::BGRA5551) << QByteArray("\x41\x8c\x1f\x02")
                              << qRgba(24, 16, 8, 255) << qRgba(0, 132, 255, 0) << true;
    QTest::newRow("BGRX5551: the top bit ignored")
            << quint32(VtfFormat::BGRX5551) << QByteArray("\x41\x8c\x1f\x02") << qRgb(24, 16, 8)
            << qRgb(0, 132, 255) << false;
    // One byte of brightness goes to red, green and blue alike, with alpha 255.
    QTest::newRow("I8") << quint32(VtfFormat::I8) << QByteArray("\x7f\x00", 2)
                        << qRgb(0x7f, 0x7f, 0x7f) << qRgb(0, 0, 0) << false;
    QTest::newRow("IA88") << quint32(VtfFormat::IA88) << QByteArray("\x40\xc0\xff\x00", 4)
                          << qRgba(0x40, 0x40, 0x40, 0xc0) << qRgba(0xff, 0xff, 0xff, 0) << true;
    QTest::newRow("A8: black of that alpha")
            << quint32(VtfFormat::A8) << QByteArray("\x80\xff") << qRgba(0, 0, 0, 0x80)
            << qRgba(0, 0, 0, 0xff) << true;
}

void VtfTest::uncompressedFormats()
{
    QFETCH(quint32, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, first);
    QFETCH(QRgb, second);
    QFETCH(bool, alpha);
    // Checks the row itself: bytes cut short at a zero, or a wrong size for the format, fail here
    // rather than as a puzzling decode error.
    QCOMPARE(bytes.size(), vtfImageBytes(format, 2, 1));
    VtfTexture texture;
    texture.format = format;
    // The height stays at its default of 1, which the size check below relies on.
    texture.width = 2;
    texture.image = bytes;
    const VtfResult result = decoded(texture);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.image.size(), QSize(2, 1));
    // The image must have an alpha channel exactly when the format stores one. The pixel checks
    // can't tell, since an opaque pixel reads the same either way.
    QCOMPARE(result.image.hasAlphaChannel(), alpha);
    QCOMPARE(result.image.pixel(0, 0), first);
    QCOMPARE(result.image.pixel(1, 0), second);
}

// Only formats with eight bits for each channel are listed: the 16-bit, grey and alpha-only ones
// lose part of the picture, so they could not give it back unchanged.
void VtfTest::picturesRoundTrip_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("RGBA8888") << quint32(VtfFormat::RGBA8888) << true;
    QTest::newRow("ABGR8888") << quint32(VtfFormat::ABGR8888) << true;
    QTest::newRow("ARGB8888") << quint32(VtfFormat::ARGB8888) << true;
    QTest::newRow("BGRA8888") << quint32(VtfFormat::BGRA8888) << true;
    QTest::newRow("BGRX8888") << quint32(VtfFormat::BGRX8888) << false;
    QTest::newRow("RGB888") << quint32(VtfFormat::RGB888) << false;
    QTest::newRow("BGR888") << quint32(VtfFormat::BGR888) << false;
}

// A whole picture, every pixel different, through the formats of 8-bit
// channels: rows in order, none shifted.
void VtfTest::picturesRoundTrip()
{
    QFETCH(quint32, format);
    QFETCH(bool, alpha);
    // Odd sides are the point. A row of 37 three-byte pixels is 111 bytes, not a multiple of four,
    // whereas QImage pads its rows to four bytes, so mixing up the two row lengths would slant the
    // picture.
    QImage picture = distinctPicture(37, 23);
    VtfTexture texture;
    texture.format = format;
    texture.width = 37;
    texture.height = 23;
    texture.image = vtfPixels(picture, format);
    const VtfResult result = decoded(texture);
    QCOMPARE(result.error, QString());
    // The picture has varying alpha that these formats do not store. Converting to RGB32 drops it
    // and leaves the colours alone, which is what the decoder should return.
    if (!alpha)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    COMPARE_IMAGES(result.image, picture);
}

// The expected texels come from arithmetic on the two 16-bit colours at the start of a colour
// block, stored low byte first. The order of those two colours picks the DXT1 mode, so the rows
// use the same red and blue both ways round.
void VtfTest::blockFormats_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QList<QRgb>>("firstRow"); // the block's top four texels
    QTest::addColumn<QRgb>("lastTexel"); // its bottom right one, of index 0

    // Red (0xf800) above blue (0x001f): four colours; texels 0 to 3 of the
    // first row take indices 0, 1, 2, 3 (0xe4), the rest index 0.
    const QByteArray fourColours("\x00\xf8\x1f\x00\xe4\x00\x00\x00", 8);
    // Indices 2 and 3 are mixes by thirds: (2 * 255 + 0) / 3 = 170 and (255 + 2 * 0) / 3 = 85.
    const QList<QRgb> redToBlue {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(170, 0, 85),
                                 qRgb(85, 0, 170)};
    QTest::newRow("DXT1, four colours")
            << quint32(VtfFormat::DXT1) << fourColours << redToBlue << qRgb(255, 0, 0);
    // Blue not above red: three colours and the transparent fourth.
    const QByteArray threeColours("\x1f\x00\x00\xf8\xe4\x00\x00\x00", 8);
    // Index 2 is now the midpoint, 255 / 2 cut down to 127. Index 3 is black, and the next two
    // rows, with the same bytes under two format numbers, differ only in whether that black is
    // opaque.
    QTest::newRow("DXT1, three colours: the fourth opaque black without alpha")
            << quint32(VtfFormat::DXT1) << threeColours
            << QList<QRgb> {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(127, 0, 127), qRgb(0, 0, 0)}
            << qRgb(0, 0, 255);
    QTest::newRow("DXT1 with one-bit alpha, three colours: the fourth transparent")
            << quint32(VtfFormat::DXT1OneBitAlpha) << threeColours
            << QList<QRgb> {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(127, 0, 127), qRgba(0, 0, 0, 0)}
            << qRgb(0, 0, 255);
    // Explicit alphas 15, 0, 8, 1 in the first row (0x0f, 0x18), then 0.
    const QByteArray dxt3 = QByteArray("\x0f\x18\x00\x00\x00\x00\x00\x00", 8) + fourColours;
    // Each alpha has four bits, low half of the byte first, and is multiplied by 17: 15 gives 255,
    // 8 gives 136 and 1 gives 17. The last texel is red with alpha 0, so its colour must be kept.
    QTest::newRow("DXT3") << quint32(VtfFormat::DXT3) << dxt3
                          << QList<QRgb> {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0),
                                          qRgba(170, 0, 85, 136), qRgba(85, 0, 170, 17)}
                          << qRgba(255, 0, 0, 0);
    // 200 above 100: eight alphas; indices 0, 1, 2, 7 (0x0e88) give 200,
    // 100, (6 * 200 + 100) / 7 and (200 + 6 * 100) / 7.
    const QByteArray eightAlphas = QByteArray("\xc8\x64\x88\x0e\x00\x00\x00\x00", 8) + fourColours;
    // Divisions round down: 1300 / 7 gives 185 and 800 / 7 gives 114. A decoder that rounded to
    // nearest would give 186 for the first and fail.
    QTest::newRow("DXT5, eight alphas")
            << quint32(VtfFormat::DXT5) << eightAlphas
            << QList<QRgb> {qRgba(255, 0, 0, 200), qRgba(0, 0, 255, 100), qRgba(170, 0, 85, 185),
                            qRgba(85, 0, 170, 114)}
            << qRgba(255, 0, 0, 200);
    // 100 not above 200: six alphas, 0 and 255; indices 2, 5, 6, 7 (0x0faa)
    // give (4 * 100 + 200) / 5, (100 + 4 * 200) / 5, 0 and 255.
    const QByteArray sixAlphas = QByteArray("\x64\xc8\xaa\x0f\x00\x00\x00\x00", 8) + fourColours;
    // The six-alpha mode is chosen only by the first alpha not being greater than the second. Read
    // with the eight-alpha rule, index 6 would be a mix of 100 and 200 instead of 0.
    QTest::newRow("DXT5, six alphas") << quint32(VtfFormat::DXT5) << sixAlphas
                                      << QList<QRgb> {qRgba(255, 0, 0, 120), qRgba(0, 0, 255, 180),
                                                      qRgba(170, 0, 85, 0), qRgba(85, 0, 170, 255)}
                                      << qRgba(255, 0, 0, 100);
}

// Blocks worked out by hand, for every build (the Windows build has no
// libsquish to compare with).
void VtfTest::blockFormats()
{
    QFETCH(quint32, format);
    QFETCH(QByteArray, block);
    QFETCH(QList<QRgb>, firstRow);
    QFETCH(QRgb, lastTexel);
    // A 4 x 4 texture is exactly one block, so nothing is cropped and (3, 3) is the block's last
    // texel.
    const VtfResult result = decoded(blockTexture(format, 4, 4, block));
    QCOMPARE(result.error, QString());
    QCOMPARE(result.image.size(), QSize(4, 4));
    for (int x = 0; x < 4; ++x)
        QCOMPARE(result.image.pixel(x, 0), firstRow.at(x));
    QCOMPARE(result.image.pixel(3, 3), lastTexel);
}

// One texture is changed step by step between the rows. Each row stores its own copy, but a
// setting left over from an earlier step carries on into later ones, so a row added in the middle
// inherits, and may disturb, what surrounds it.
void VtfTest::layouts_data()
{
    QTest::addColumn<VtfTexture>("texture");

    // Mipmaps, frames, a low-resolution image: any of them misplaced shows
    // filler instead of the picture.
    VtfTexture texture;
    texture.width = 8;
    texture.height = 4;
    texture.format = VtfFormat::BGRA8888;
    // Four is the full chain for 8 x 4: 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    texture.mipCount = 4;
    texture.frames = 3;
    texture.lowResWidth = 4;
    texture.lowResHeight = 2;
    // The header grows over these versions, and from 7.3 a resource directory gives the place of
    // the image, so the same picture starts at different offsets.
    for (quint32 minor = 0; minor <= 5; ++minor) {
        texture.minor = minor;
        QTest::addRow("7.%u, 4 mipmaps, 3 frames, a low-resolution image", minor) << texture;
    }
    texture.minor = 3;
    texture.lowResWidth = 0;
    QTest::newRow("7.3 without a low-resolution image") << texture;
    texture.minor = 1;
    QTest::newRow("7.1 without a low-resolution image") << texture;

    VtfTexture volume = texture;
    volume.minor = 2;
    // The chain's length follows the longest of the three sides, here the depth: 16, 8, 4, 2, 1. A
    // count taken from the 8 x 4 face alone would stop at four.
    volume.depth = 16; // five levels: 16 deep
    volume.mipCount = 5;
    QTest::newRow("7.2, 16 slices deep") << volume;
    volume.minor = 5;
    QTest::newRow("7.5, 16 slices deep") << volume;

    VtfTexture envmap = texture;
    envmap.flags = vtfEnvmapFlag;
    envmap.frames = 1;
    envmap.minor = 4;
    QTest::newRow("7.4 environment map, six faces") << envmap;
    // In the 16-bit field 0xffff is -1. The number of faces matters even though only the first is
    // shown: the smaller mipmaps stored ahead of it hold that many faces too, so a wrong count
    // moves the start of the largest one.
    envmap.firstFrame = 0xffff;
    QTest::newRow("7.4 environment map, first frame -1: seven faces") << envmap;
    envmap.minor = 1;
    QTest::newRow("7.1 environment map, first frame -1: seven faces") << envmap;
    envmap.minor = 5;
    QTest::newRow("7.5 environment map, first frame -1: six faces") << envmap;

    VtfTexture blocks = texture;
    blocks.format = VtfFormat::DXT5;
    blocks.width = 64;
    blocks.height = 32;
    blocks.mipCount = 7; // down to 1 x 1, each a whole block
    QTest::newRow("7.5 DXT5, 7 mipmaps down to 1 x 1") << blocks;
    blocks.minor = 2;
    QTest::newRow("7.2 DXT5, 7 mipmaps down to 1 x 1") << blocks;
}

// Whatever the version and layout, the largest mipmap of the first frame,
// face and slice is the one shown.
void VtfTest::layouts()
{
    QFETCH(VtfTexture, texture);
    const bool blocks = texture.format == VtfFormat::DXT5;
    QImage picture = distinctPicture(texture.width, texture.height);
    // The block formats get one solid colour, since the test has no compressor to turn the varied
    // picture into blocks.
    if (blocks) {
        // Alpha 0x7f, colour 0x1234 (red 2, green 17, blue 20) at index 0.
        const QByteArray block("\x7f\x7f\0\0\0\0\0\0\x34\x12\0\0\0\0\0\0", 16);
        texture.image = blockTexture(texture.format, texture.width, texture.height, block).image;
        // Widening the fields of 0x1234 gives red 2 -> 16, green 17 -> 69 and blue 20 -> 165. Both
        // alpha ends are 0x7f, so index 0 gives 0x7f.
        picture.fill(qRgba(16, 69, 165, 0x7f));
    } else {
        texture.image = vtfPixels(picture, texture.format);
    }
    const VtfResult result = decoded(texture);
    QCOMPARE(result.error, QString());
    COMPARE_IMAGES(result.image, picture);
}

// The sides run from 1 to 4096, the limits that badInput checks from the other side. The thin
// shapes matter for block formats, where a side of 1, 3 or 5 leaves blocks partly outside the
// picture.
void VtfTest::sizes_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 x 1 RGBA8888") << quint32(VtfFormat::RGBA8888) << QSize(1, 1);
    QTest::newRow("1 x 4096 BGR888") << quint32(VtfFormat::BGR888) << QSize(1, 4096);
    QTest::newRow("1 x 1 DXT5: a whole block") << quint32(VtfFormat::DXT5) << QSize(1, 1);
    QTest::newRow("3 x 5 DXT1: two whole blocks") << quint32(VtfFormat::DXT1) << QSize(3, 5);
    QTest::newRow("5 x 3 DXT3: two whole blocks") << quint32(VtfFormat::DXT3) << QSize(5, 3);
    QTest::newRow("4096 x 1 DXT1") << quint32(VtfFormat::DXT1) << QSize(4096, 1);
    QTest::newRow("4096 x 4096 DXT5") << quint32(VtfFormat::DXT5) << QSize(4096, 4096);
}

// Every size the format allows, block formats stored as whole 4x4 blocks: the
// file holds exactly those bytes after its header, and every pixel shows.
void VtfTest::sizes()
{
    QFETCH(quint32, format);
    QFETCH(QSize, size);
    // Both colours are red, which puts DXT1 in its three-colour mode; index 0 is still plain red,
    // so the mode makes no difference.
    const QByteArray red("\x00\xf8\x00\xf8\0\0\0\0", 8);
    // The same opacity needs different bytes: DXT3 stores sixteen 4-bit alphas, so all bits are
    // set, while DXT5 stores two alpha ends of 255 followed by zero indices that choose the first.
    const QByteArray opaque = format == VtfFormat::DXT3 ? QByteArray(8, '\xff')
                                                        : QByteArray("\xff\xff\0\0\0\0\0\0", 8);
    VtfTexture texture;
    QImage picture;
    if (format == VtfFormat::RGBA8888 || format == VtfFormat::BGR888) {
        picture = distinctPicture(size.width(), size.height());
        // Done before the pixels are written, so the picture compared at the end is opaque, as
        // BGR888 must decode.
        if (format == VtfFormat::BGR888)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        texture.format = format;
        texture.width = quint16(size.width());
        texture.height = quint16(size.height());
        texture.image = vtfPixels(picture, format);
    } else {
        texture = blockTexture(format, size.width(), size.height(),
                               format == VtfFormat::DXT1 ? red : opaque + red);
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
    }
    const QByteArray bytes = vtfFileBytes(texture);
    // Exact only because this texture keeps one mipmap, one frame and no low-resolution image:
    // what follows the data start is the image alone. Padding, or a block too many, would show
    // here even if the picture decoded well.
    QCOMPARE(bytes.size() - vtfDataStart(texture), texture.image.size());
    const VtfResult result = decodeVtf(bytes);
    QCOMPARE(result.error, QString());
    COMPARE_IMAGES(result.image, picture);
}

void VtfTest::readsOnlyTheLargestMipmap_data()
{
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<qint64>("headerRead"); // the header and resource directory
    // The fixed header is 80 bytes, and three directory entries of 8 bytes bring it to 104.
    // Without the low-resolution image there would be two entries.
    QTest::newRow("7.5: header and resource directory") << quint32(5) << qint64(80 + 3 * 8);
    QTest::newRow("7.2: header") << quint32(2) << qint64(80);
}

// Of a texture of 9 mipmaps and 4 frames, only the header, the resource
// directory and the one image shown are read.
void VtfTest::readsOnlyTheLargestMipmap()
{
    QFETCH(quint32, minor);
    QFETCH(qint64, headerRead);
    VtfTexture texture
            = blockTexture(VtfFormat::DXT1, 256, 256, QByteArray("\x00\xf8\x00\xf8\0\0\0\0", 8));
    texture.minor = minor;
    texture.mipCount = 9;
    texture.frames = 4;
    texture.lowResWidth = 16;
    texture.lowResHeight = 16;
    // The size is filled in on the next line, once `head` holds the file's bytes.
    RecordingSource source {vtfFileBytes(texture), 0, {}};
    source.size = source.head.size();
    const VtfResult result = source.decode();
    QCOMPARE(result.error, QString());
    // The bottom right pixel comes from the last block read, so an image read short would show
    // here.
    QCOMPARE(result.image.pixel(255, 255), qRgb(255, 0, 0));
    // The image is 64 x 64 blocks of 8 bytes, 32768 in all, so 7.5 must read 104 + 32768 bytes in
    // total. Reading another frame, the low-resolution image or the header twice would exceed
    // that.
    QCOMPARE(source.bytesRead(), headerRead + texture.image.size());
    // The largest mipmap's four frames end the file.
    QCOMPARE(source.reads.last().first, source.size - 4 * texture.image.size());
}

// The box is first reduced to the texture's proportions, then the smallest stored mipmap that
// covers the result in both sides is chosen, so a picture is only ever scaled down from it. A 64 x
// 64 texture in a box of 20 x 30 fits as 20 x 20; 16 x 16 is too small, so 32 x 32, level 1, is
// decoded.
void VtfTest::mipmapForABox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mipCount");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("level"); // the mipmap decoded

    const QSize square(64, 64);
    QTest::newRow("no box: the largest") << square << 7 << QSize() << 0;
    QTest::newRow("a box larger than the texture") << square << 7 << QSize(100, 100) << 0;
    QTest::newRow("a box of the texture's size") << square << 7 << square << 0;
    QTest::newRow("fitted to 20 x 20: 32 x 32") << square << 7 << QSize(20, 30) << 1;
    QTest::newRow("fitted to 16 x 16: exactly that mipmap") << square << 7 << QSize(16, 40) << 2;
    QTest::newRow("fitted to 15 x 15: 16 x 16") << square << 7 << QSize(15, 16) << 2;
    QTest::newRow("fitted to 1 x 1: the smallest") << square << 7 << QSize(1, 1) << 6;
    QTest::newRow("no mipmaps: the largest") << square << 1 << QSize(16, 16) << 0;
    // Levels 0 to 2 are 64, 32 and 16 wide. A 1 x 1 picture would be served by level 6, but the
    // choice stops at the last one stored.
    QTest::newRow("three mipmaps: the smallest stored") << square << 3 << QSize(1, 1) << 2;
    QTest::newRow("wide, fitted to 20 x 5: 32 x 8") << QSize(64, 16) << 5 << QSize(20, 20) << 1;
    // Here the height decides: 4 of 16 is a quarter, which makes the fitted picture 16 x 4
    // although the box is 40 wide.
    QTest::newRow("wide, fitted to 16 x 4: 16 x 4") << QSize(64, 16) << 5 << QSize(40, 4) << 2;
    // Halving rounds down, so 75 x 50 has a mipmap of 37 x 25. It covers the fitted 37 x 24, and
    // the full-size image is not needed.
    QTest::newRow("odd sides, fitted to 37 x 24: 37 x 25")
            << QSize(75, 50) << 6 << QSize(37, 100) << 1;
}

// With a box, the one mipmap that a picture fitted to it needs is read and
// decoded, each level here of its own colour.
void VtfTest::mipmapForABox()
{
    QFETCH(QSize, size);
    QFETCH(int, mipCount);
    QFETCH(QSize, box);
    QFETCH(int, level);
    // Level 0 is (0, 255, 7) and level 2 is (60, 195, 7). The factor of 30 keeps channels within 0
    // to 255 for levels 0 to 8; the rows go up to 6.
    const auto colour = [](int mipmap) { return qRgb(30 * mipmap, 255 - 30 * mipmap, 7); };
    const auto sides = [&size](int mipmap) {
        // A side that halves to nothing stays 1: 64 x 16 at level 5 would be 2 x 0 and is taken as
        // 2 x 1.
        return QSize(std::max(1, size.width() >> mipmap), std::max(1, size.height() >> mipmap));
    };
    const auto pixels = [&](int mipmap) {
        QImage image(sides(mipmap), QImage::Format_ARGB32);
        image.fill(colour(mipmap));
        return vtfPixels(image, VtfFormat::RGBA8888);
    };
    // The format is left at its default, which has to be RGBA8888 to agree with the bytes that
    // `pixels` makes and with the four bytes a pixel counted at the end.
    VtfTexture texture;
    texture.width = quint16(size.width());
    texture.height = quint16(size.height());
    texture.mipCount = quint8(mipCount);
    texture.frames = 2;
    // Level 0 goes in `image` and the rest in `smallerMipmaps`, in order from level 1, so entry 0
    // of that list is level 1.
    texture.image = pixels(0);
    for (int mipmap = 1; mipmap < mipCount; ++mipmap)
        texture.smallerMipmaps.append(pixels(mipmap));
    RecordingSource source {vtfFileBytes(texture), 0, {}};
    source.size = source.head.size();

    const VtfResult result = source.decode(box);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.image.size(), sides(level));
    QCOMPARE(result.image.pixel(result.image.width() - 1, result.image.height() - 1),
             colour(level));
    // Everything before the data plus one image, nothing more: level 2 of a 64 x 64 texture takes
    // 4 * 16 * 16 = 1024 bytes after the header and directory.
    QCOMPARE(source.bytesRead(),
             vtfDataStart(texture) + 4 * sides(level).width() * sides(level).height());
}

// Most rows change one field of a valid file, so a row can fail only for the fault it names. The
// offsets expected are mostly those of the changed field; where the field is legal by itself but
// the file has too little data for it, the offset is where the data starts.
void VtfTest::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset"); // where the fault is said to be

    VtfTexture texture;
    texture.width = 8;
    texture.height = 8;
    const QByteArray valid = vtfFileBytes(texture); // 7.5: CRC at 80, the image's entry at 88
    const qint64 size = valid.size();
    const qint64 dataStart = vtfDataStart(texture);
    // The rows below write to fixed offsets, which are right only for this layout: 80 bytes of
    // header and two entries of 8. If it changes, the check stops here, before a row is added.
    QCOMPARE(dataStart, 96);
    // Shows that the unchanged file decodes. Otherwise every row could pass for a reason that has
    // nothing to do with its change.
    QVERIFY(decodeVtf(valid).error.isEmpty());
    // Works on a copy, so the rows do not build on each other's changes.
    const auto changed = [&valid](const std::function<void(QByteArray &)> &change) {
        QByteArray bytes = valid;
        change(bytes);
        return bytes;
    };

    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("a PNG picture") << pictureBytes(QSize(8, 8)) << qint64(0);
    // The fault is placed at 4, the end of what is there, since the four bytes present are right.
    QTest::newRow("the signature alone") << QByteArray("VTF\0", 4) << qint64(4);
    QTest::newRow("version 6.5") << changed([](QByteArray &b) { put32(b, 4, 6); }) << qint64(4);
    QTest::newRow("version 7.6") << changed([](QByteArray &b) { put32(b, 8, 6); }) << qint64(8);
    QTest::newRow("header size past the end")
            << changed([size](QByteArray &b) { put32(b, 12, quint32(size + 1)); }) << qint64(12);
    QTest::newRow("header size smaller than its fields")
            << changed([](QByteArray &b) { put32(b, 12, 16); }) << qint64(12);
    // 88 bytes would hold the fixed 80 and one entry, but the file has two, which need 96.
    QTest::newRow("header size without room for its resources")
            << changed([](QByteArray &b) { put32(b, 12, 88); }) << qint64(12);
    QTest::newRow("width 0") << changed([](QByteArray &b) { put16(b, 16, 0); }) << qint64(16);
    QTest::newRow("width 4097") << changed([](QByteArray &b) { put16(b, 16, 4097); }) << qint64(16);
    QTest::newRow("height 0") << changed([](QByteArray &b) { put16(b, 18, 0); }) << qint64(18);
    QTest::newRow("height 65535") << changed([](QByteArray &b) { put16(b, 18, 0xffff); })
                                  << qint64(18);
    QTest::newRow("no frames") << changed([](QByteArray &b) { put16(b, 24, 0); }) << qint64(24);
    QTest::newRow("depth 0") << changed([](QByteArray &b) { put16(b, 63, 0); }) << qint64(63);
    QTest::newRow("format P8, not read")
            << changed([](QByteArray &b) { put32(b, 52, VtfFormat::P8); }) << qint64(52);
    QTest::newRow("format RGBA16161616F, not read")
            << changed([](QByteArray &b) { put32(b, 52, 24); }) << qint64(52);
    QTest::newRow("format -1") << changed([](QByteArray &b) { put32(b, 52, VtfFormat::None); })
                               << qint64(52);
    QTest::newRow("no mipmaps") << changed([](QByteArray &b) { b[56] = 0; }) << qint64(56);
    // Sides of 8, 4, 2 and 1 make four levels, so the count itself is wrong and the fault is at
    // its byte, 56.
    QTest::newRow("5 mipmaps of an 8 x 8 texture, which has 4")
            << changed([](QByteArray &b) { b[56] = 5; }) << qint64(56);
    // Four is a legal count here, but the chain needs 256 + 64 + 16 + 4 = 340 bytes and the file
    // has 256, so the fault is at the data instead.
    QTest::newRow("4 mipmaps where 1 is stored: past the end")
            << changed([](QByteArray &b) { b[56] = 4; }) << dataStart;
    QTest::newRow("2 frames where 1 is stored: past the end")
            << changed([](QByteArray &b) { put16(b, 24, 2); }) << dataStart;
    QTest::newRow("33 resources") << changed([](QByteArray &b) { put32(b, 68, 33); }) << qint64(68);
    // Changes the first byte of the entry's tag, so the directory holds no image entry at all. No
    // single field is to blame, and the directory's start, 80, is reported.
    QTest::newRow("no image resource")
            << changed([](QByteArray &b) { b[88] = '\x31'; }) << qint64(80);
    // Byte 91 is the fourth of the entry, the flags after its three-byte tag.
    QTest::newRow("the image resource marked as holding no data")
            << changed([](QByteArray &b) { b[91] = '\x02'; }) << qint64(91);
    QTest::newRow("the image resource past the end")
            << changed([size](QByteArray &b) { put32(b, 92, quint32(size + 1)); }) << qint64(92);
    // An offset equal to the file's size does not pass the end, unlike the row before, so the
    // entry is accepted and the fault is at the place where data is missing.
    QTest::newRow("the image resource at the very end")
            << changed([size](QByteArray &b) { put32(b, 92, quint32(size)); }) << size;
    // Read as a signed 32-bit number this offset would be -1 and slip under a check against the
    // file's size.
    QTest::newRow("the image resource at 4 GiB - 1")
            << changed([](QByteArray &b) { put32(b, 92, 0xffffffff); }) << qint64(92);

    VtfTexture old = texture;
    old.minor = 1;
    old.lowResWidth = 4;
    old.lowResHeight = 4;
    const QByteArray valid71 = vtfFileBytes(old);
    QVERIFY(decodeVtf(valid71).error.isEmpty());
    QByteArray unknownLowRes = valid71;
    put32(unknownLowRes, 57, VtfFormat::P8 + 100);
    QTest::newRow("7.1, low-resolution format unknown") << unknownLowRes << qint64(57);
    QByteArray lateHeader = valid71;
    // The header is said to end four bytes before the file does, too few for a 4 x 4
    // low-resolution image, which is at least one block.
    put32(lateHeader, 12, quint32(valid71.size() - 4));
    QTest::newRow("7.1, header size leaving no room for the low-resolution image")
            << lateHeader << qint64(valid71.size() - 4);
    QTest::newRow("7.1, header cut") << valid71.left(40) << qint64(40);
}

// Each gives no image, a reason, and where it lies.
void VtfTest::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);
    // The offset is compared exactly, so a row also fails if the file is refused for some other
    // reason than the one it names.
    const VtfResult result = decodeVtf(bytes);
    QVERIFY(result.image.isNull());
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(result.offset, offset);
}

void VtfTest::hugeCounts_data()
{
    QTest::addColumn<VtfTexture>("texture");
    // 0 makes the file exactly as long as its data needs, and -1 one byte shorter; the two
    // together pin the size check to the byte.
    QTest::addColumn<qint64>("sizeBeyondData"); // how far the file goes past the data it needs

    VtfTexture texture;
    texture.width = 4096;
    texture.height = 4096;
    texture.format = VtfFormat::RGBA8888;
    // 256 frames of the 2048 x 2048 mipmap take 2^32 bytes: a 32-bit sum
    // gives 0 and finds the largest image right after the header.
    texture.mipCount = 2;
    texture.frames = 256;
    QTest::newRow("2^32 bytes of a smaller mipmap, one byte missing") << texture << qint64(-1);
    QTest::newRow("2^32 bytes of a smaller mipmap, all there") << texture << qint64(0);
    // Every count at its most: about 2^61 bytes of data.
    texture.minor = 4;
    texture.flags = vtfEnvmapFlag;
    texture.firstFrame = 0xffff;
    texture.frames = 0xffff;
    texture.depth = 0xffff;
    // The depth allows this many: 65535 halves to 1 in 15 steps, giving 16 levels. The 4096-pixel
    // sides alone would allow 13, and the last three levels are 1 x 1 in those sides.
    texture.mipCount = 16;
    QTest::newRow("7 faces, 65535 frames and slices, 16 mipmaps, one byte missing")
            << texture << qint64(-1);
    QTest::newRow("7 faces, 65535 frames and slices, 16 mipmaps, all there")
            << texture << qint64(0);
}

// Counts whose data overflows 32 bits, and comes near 2^62: the sizes are
// checked against the file before anything past the header is read, and the
// image read is where the file's end says, the largest mipmap coming last.
// The texture is a source of zeros past its header: nothing of it is held.
void VtfTest::hugeCounts()
{
    QFETCH(VtfTexture, texture);
    QFETCH(qint64, sizeBeyondData);
    const qint64 image = vtfImageBytes(texture.format, texture.width, texture.height);
    qint64 data = 0;
    // Depth shrinks with each level and never falls below 1, whereas faces and frames stay the
    // same at every level.
    for (int level = 0; level < texture.mipCount; ++level)
        data += vtfImageBytes(texture.format, std::max(1, texture.width >> level),
                              std::max(1, texture.height >> level))
                * std::max(1, texture.depth >> level) * vtfFaces(texture) * texture.frames;
    // The product starts from the 64-bit `image`, so each multiplication is done in 64 bits.
    // Starting from depth, faces and frames would multiply them as ints and overflow at 65535 * 7
    // * 65535.
    const qint64 largestMipmap = image * texture.depth * vtfFaces(texture) * texture.frames;
    // The header of a one-pixel texture, given the counts.
    VtfTexture pixel;
    pixel.minor = texture.minor;
    // Only the header of a tiny file is kept and its counts are then overwritten, because writing
    // out a texture with the real counts is impossible. The version has to be set first, as it
    // decides the header's length and fields.
    QByteArray head = vtfFileBytes(pixel).left(vtfDataStart(pixel));
    put16(head, 16, texture.width);
    put16(head, 18, texture.height);
    put32(head, 20, texture.flags);
    put16(head, 24, texture.frames);
    put16(head, 26, texture.firstFrame);
    put32(head, 52, texture.format);
    head[56] = char(texture.mipCount);
    put16(head, 63, texture.depth);

    // The size is the header, the data the counts call for and the row's difference; the source
    // answers zeros for all of it past the header.
    RecordingSource source {head, head.size() + data + sizeBeyondData, {}};
    const VtfResult result = source.decode();
    if (sizeBeyondData < 0) {
        QVERIFY(result.image.isNull());
        QCOMPARE(result.offset, head.size());
        // With a byte missing, the header has been read and nothing else: the refusal must come
        // before any request for image data.
        QCOMPARE(source.bytesRead(), head.size());
        return;
    }
    QCOMPARE(result.error, QString());
    QCOMPARE(result.image.size(), QSize(4096, 4096));
    // The last read must be one image long and begin where the largest mipmap begins, at its first
    // frame, face and slice.
    QCOMPARE(source.reads.last(), qMakePair(source.size - largestMipmap, image));
}

void VtfTest::cutAnywhere_data()
{
    QTest::addColumn<VtfTexture>("texture");
    VtfTexture texture = blockTexture(VtfFormat::DXT1, 3, 5, QByteArray(8, '\x11'));
    // Sides of 5, 2 and 1 give the full three levels.
    texture.mipCount = 3;
    texture.lowResWidth = 4;
    texture.lowResHeight = 4;
    for (quint32 minor : {1, 2, 5}) {
        texture.minor = minor;
        QTest::addRow("7.%u DXT1, low-resolution image, 3 mipmaps", minor) << texture;
    }
    VtfTexture pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.format = VtfFormat::BGR888;
    pixels.minor = 3;
    QTest::newRow("7.3 BGR888") << pixels;
}

// Cut in its header, its resource directory, its low-resolution image or
// any mipmap, a texture gives no image, a reason and a place within the cut
// file; whole, it gives its image.
void VtfTest::cutAnywhere()
{
    QFETCH(VtfTexture, texture);
    const QByteArray whole = vtfFileBytes(texture);
    // Runs from an empty file to one that lacks only its last byte. All cuts share one row, so the
    // messages carry the length to tell which one failed.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const VtfResult result = decodeVtf(whole.left(length));
        QVERIFY2(result.image.isNull() && !result.error.isEmpty(),
                 qPrintable(QStringLiteral("cut at %1").arg(length)));
        // `length` itself is allowed, since a fault may be placed at the very end of the cut file,
        // where the next byte was expected.
        QVERIFY2(result.offset >= 0 && result.offset <= length,
                 qPrintable(
                         QStringLiteral("cut at %1: fault at %2").arg(length).arg(result.offset)));
    }
    const VtfResult result = decodeVtf(whole);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.image.size(), QSize(texture.width, texture.height));
}

using MakeFile = std::function<QString(const QString &folder)>;
// Lets a row carry a function instead of a path. The file is then made when the row runs, inside
// that run's own temporary folder, and not while the table is being built.
Q_DECLARE_METATYPE(MakeFile)

namespace {

// A negative `size` leaves the file as long as `bytes`; otherwise it is set to `size` after
// writing, which extends it with zeros. A failure ends the whole run through qFatal, so no test
// goes on with a half-written file.
QString writePoster(const QString &folder, const QByteArray &bytes, qint64 size = -1)
{
    const QString path = QDir(folder).filePath(QStringLiteral("poster.vtf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || (size >= 0 && !file.resize(size)))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A 4096 x 4096 DXT5 texture whose image fills the end of a sparse file of
// 4 GiB: the file costs neither disk nor memory, the image 16 MiB to read.
QString writeSparseTexture(const QString &folder)
{
    // The 4 is widened before the shift; as an int, 4 << 30 would not fit.
    const qint64 fourGiB = qint64(4) << 30;
    const qint64 image = vtfImageBytes(VtfFormat::DXT5, 4096, 4096);
    VtfTexture pixel;
    QByteArray head = vtfFileBytes(pixel).left(vtfDataStart(pixel));
    put16(head, 16, 4096);
    put16(head, 18, 4096);
    put32(head, 52, VtfFormat::DXT5);
    // Byte 92 is the data offset in the image's directory entry. 4 GiB less 16 MiB is 4278190080,
    // which fits 32 unsigned bits but is above the signed limit, so the row also covers how the
    // offset is widened.
    put32(head, 92, quint32(fourGiB - image));
    return writePoster(folder, head, fourGiB);
}

} // namespace

// An offset of -1 means that there is no place to point to: either the texture decoded or the file
// could not be read at all. The lambdas take `bytes` by value because they run after this function
// has returned.
void VtfTest::files_data()
{
    QTest::addColumn<MakeFile>("makeFile");
    QTest::addColumn<QSize>("size"); // of the image; empty when there is none
    QTest::addColumn<qint64>("offset");

    VtfTexture texture;
    texture.width = 2;
    texture.height = 3;
    const QByteArray bytes = vtfFileBytes(texture);
    QTest::newRow("a texture") << MakeFile([bytes](const QString &folder) {
        return writePoster(folder, bytes);
    }) << QSize(2, 3) << qint64(-1);
    // One missing byte makes the image incomplete, and the fault is put at the start of the data
    // rather than at the cut.
    QTest::newRow("a texture cut short") << MakeFile([bytes](const QString &folder) {
        return writePoster(folder, bytes.left(bytes.size() - 1));
    }) << QSize() << vtfDataStart(texture);
    QTest::newRow("missing") << MakeFile([](const QString &folder) {
        return QDir(folder).filePath(QStringLiteral("none.vtf"));
    }) << QSize() << qint64(-1);
    QTest::newRow("a folder") << MakeFile([](const QString &folder) {
        QDir(folder).mkdir(QStringLiteral("poster.vtf"));
        return QDir(folder).filePath(QStringLiteral("poster.vtf"));
    }) << QSize() << qint64(-1);
    QTest::newRow("4 GiB, sparse, the image at its end")
            << MakeFile(writeSparseTexture) << QSize(4096, 4096) << qint64(-1);
    // The size alone is no reason to refuse, as the row before shows; here the signature at 0 is
    // what fails.
    QTest::newRow("4 GiB, sparse, zeros") << MakeFile([](const QString &folder) {
        return writePoster(folder, {}, qint64(4) << 30);
    }) << QSize() << qint64(0);
}

void VtfTest::files()
{
    QFETCH(MakeFile, makeFile);
    QFETCH(QSize, size);
    QFETCH(qint64, offset);
    // Must live until the decode has finished, as the file is inside it.
    TemporaryFolder folder;
    const VtfResult result = decodeVtfFile(makeFile(folder.path()));
    // A default QSize is invalid, which is how a row says that no image is expected. The same test
    // then decides whether there must be an error.
    if (size.isValid())
        QCOMPARE(result.image.size(), size);
    else
        QVERIFY(result.image.isNull());
    QCOMPARE(result.error.isEmpty(), size.isValid());
    QCOMPARE(result.offset, offset);
}

// The lists are in the order of lookup, materials before textures, so the order is part of what is
// checked. Letter case is kept except for a leading `materials/`, which is written in lower case.
void VtfTest::menuCandidates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("candidates");

    QTest::newRow("a poster name") << QStringLiteral("select_mycampaign")
                                   << QStringList {"materials/vgui/select_mycampaign.vmt",
                                                   "materials/vgui/select_mycampaign.vtf"};
    QTest::newRow("a chapter image, backslashes")
            << QStringLiteral("maps\\c1m1_hotel")
            << QStringList {"materials/vgui/maps/c1m1_hotel.vmt",
                            "materials/vgui/maps/c1m1_hotel.vtf"};
    // A name that already starts with vgui/ has two readings, and both are tried as materials
    // before either is tried as a texture.
    QTest::newRow("with vgui/: as the menus load it, then as spelt")
            << QStringLiteral("vgui/select_mycampaign")
            << QStringList {"materials/vgui/vgui/select_mycampaign.vmt",
                            "materials/vgui/select_mycampaign.vmt",
                            "materials/vgui/vgui/select_mycampaign.vtf",
                            "materials/vgui/select_mycampaign.vtf"};
    // The ending is recognised in any letter case and removed, then .vmt and .vtf are added in its
    // place. The prefix `Materials/` is recognised in the same way.
    QTest::newRow("the material's whole path")
            << QStringLiteral("Materials/VGUI/x.VMT")
            << QStringList {"materials/vgui/Materials/VGUI/x.vmt", "materials/VGUI/x.vmt",
                            "materials/vgui/Materials/VGUI/x.vtf", "materials/VGUI/x.vtf"};
    QTest::newRow("with .vtf") << QStringLiteral("posters/x.vtf")
                               << QStringList {"materials/vgui/posters/x.vmt",
                                               "materials/vgui/posters/x.vtf"};
    QTest::newRow("a path outside vgui/: only below it")
            << QStringLiteral("materials/models/x")
            << QStringList {"materials/vgui/materials/models/x.vmt",
                            "materials/vgui/materials/models/x.vtf"};
    // Each of these gives an empty list: names with no file part, names containing `..`, absolute
    // and network paths, names with a colon and names with control characters. `maps/../../x` is
    // among them, so starting with an ordinary folder does not help.
    for (const char *name :
         {"", "vgui/", "x/", ".vmt", "..", "../x", "maps/../../x", "..\\..\\cfg\\autoexec",
          "maps\\..\\..\\x", "/etc/passwd", "\\\\host\\share\\x", "//host/share/x", "C:\\x", "c:x",
          "a:b", "x\ty", "x\n"})
        QTest::addRow("refused: \"%s\"",
                      QByteArray(name).replace('\t', "\\t").replace('\n', "\\n").constData())
                << QString::fromUtf8(name) << QStringList();
}

void VtfTest::menuCandidates()
{
    QFETCH(QString, name);
    QFETCH(QStringList, candidates);
    QCOMPARE(menuImageCandidates(name), candidates);
}

// `baseTexture` and `include` are expected as spelt in the text, with their backslashes; turning
// them into paths is left to the lookup that menuLookups tests. An empty string means that the
// material does not give that value.
void VtfTest::materials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shader");
    QTest::addColumn<QString>("baseTexture");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("broken");

    QTest::newRow("unquoted") << QStringLiteral(
            "UnlitGeneric { $basetexture vgui/x $translucent 1 }")
                              << QStringLiteral("UnlitGeneric") << QStringLiteral("vgui/x")
                              << QString() << false;
    // After C++ unescaping, the text has two backslashes between the folders, and the value
    // expected has one: a doubled backslash inside quotes stands for a single one.
    QTest::newRow("quoted, letter case, a comment, a byte-order mark, CR LF")
            << QStringLiteral("\ufeff\"UnlitGeneric\"\r\n{\r\n// the poster\r\n"
                              "\t\"$BaseTexture\" \"vgui\\\\maps\\\\x\"\r\n}\r\n")
            << QStringLiteral("UnlitGeneric") << QStringLiteral("vgui\\maps\\x") << QString()
            << false;
    QTest::newRow("no $basetexture")
            << QStringLiteral("UnlitGeneric { $translucent 1 }") << QStringLiteral("UnlitGeneric")
            << QString() << QString() << false;
    // Only the shader's own block counts here. A Patch material is the exception, as its insert
    // and replace blocks are searched in the rows below.
    QTest::newRow("$basetexture in a nested block only")
            << QStringLiteral("UnlitGeneric { \">=dx90\" { $basetexture x } }")
            << QStringLiteral("UnlitGeneric") << QString() << QString() << false;
    // Single backslashes this time: \v and \b inside quotes must stay as two characters and not
    // become control characters, or the path would be lost.
    QTest::newRow("Patch, inherited texture")
            << QStringLiteral("patch { include \"materials\\vgui\\base.vmt\" }")
            << QStringLiteral("patch") << QString() << QStringLiteral("materials\\vgui\\base.vmt")
            << false;
    QTest::newRow("Patch, texture inserted") << QStringLiteral(
            "Patch { include materials/vgui/base.vmt insert { $basetexture vgui/y } }")
                                             << QStringLiteral("Patch") << QStringLiteral("vgui/y")
                                             << QStringLiteral("materials/vgui/base.vmt") << false;
    QTest::newRow("Patch, texture replaced") << QStringLiteral(
            "patch { include materials/vgui/base.vmt replace { $basetexture vgui/z } }")
                                             << QStringLiteral("patch") << QStringLiteral("vgui/z")
                                             << QStringLiteral("materials/vgui/base.vmt") << false;
    QTest::newRow("Patch including nothing")
            << QStringLiteral("patch { insert { $x 1 } }") << QStringLiteral("patch") << QString()
            << QString() << true;
    QTest::newRow("empty") << QString() << QString() << QString() << QString() << true;
    QTest::newRow("a key and value, no block")
            << QStringLiteral("$basetexture vgui/x") << QString() << QString() << QString() << true;
    // The explicit length keeps the zero bytes, so the reader sees all eight characters and not
    // just the first three.
    QTest::newRow("a texture's bytes") << QString::fromLatin1("VTF\0\x07\0\0\0", 8) << QString()
                                       << QString() << QString() << true;
}

void VtfTest::materials()
{
    QFETCH(QString, text);
    QFETCH(QString, shader);
    QFETCH(QString, baseTexture);
    QFETCH(QString, include);
    QFETCH(bool, broken);
    const MaterialReading material = readMaterial(text);
    QCOMPARE(material.error.isEmpty(), !broken);
    // With an error the other fields are not part of the result, so they are not compared.
    if (broken)
        return;
    QCOMPARE(material.shader, shader);
    QCOMPARE(material.baseTexture, baseTexture);
    QCOMPARE(material.include, include);
}

using Files = QHash<QString, QByteArray>;
Q_DECLARE_METATYPE(Files)

void VtfTest::menuLookups_data()
{
    // `tried` lists each path whose size is asked, in order and with repeats, and `reads` those
    // whose contents are then fetched. The difference shows what a lookup settles without opening
    // a file.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<QString>("error"); // a part of it
    QTest::addColumn<QStringList>("reads");

    const QString poster = QStringLiteral("materials/vgui/poster.vmt");
    const QString posterTexture = QStringLiteral("materials/vgui/poster.vtf");
    const QString art = QStringLiteral("materials/vgui/art/poster_art.vtf");
    // Backslashes and no ending, where `art` has slashes and .vtf, so the lookup must turn this
    // value into a path before it can find the file.
    const QByteArray unlit = "UnlitGeneric { $basetexture vgui\\art\\poster_art }";

    QTest::newRow("through its material")
            << Files {{poster, unlit}, {art, anyTexture}} << QStringLiteral("poster") << art
            << QStringList {poster, art} << QString() << QStringList {poster};
    QTest::newRow("the texture directly, no material")
            << Files {{posterTexture, anyTexture}} << QStringLiteral("poster") << posterTexture
            << QStringList {poster, posterTexture} << QString() << QStringList();
    QTest::newRow("the material before the texture of the same name")
            << Files {{poster, unlit}, {art, anyTexture}, {posterTexture, anyTexture}}
            << QStringLiteral("poster") << art << QStringList {poster, art} << QString()
            << QStringList {poster};
    QTest::newRow("$basetexture with .vtf")
            << Files {{poster, "UnlitGeneric { $basetexture vgui/art/poster_art.vtf }"},
                      {art, anyTexture}}
            << QStringLiteral("poster") << art << QStringList {poster, art} << QString()
            << QStringList {poster};
    // Both readings of the vgui/ name fail as materials and as textures, so all four candidates
    // are asked in turn and none is read.
    QTest::newRow("nothing there") << Files() << QStringLiteral("vgui/poster") << QString()
                                   << QStringList {"materials/vgui/vgui/poster.vmt", poster,
                                                   "materials/vgui/vgui/poster.vtf", posterTexture}
                                   << QStringLiteral("not found") << QStringList();
    // Once a material is found it decides the outcome: the lookup stops at the texture it names
    // and does not go on to poster.vtf.
    QTest::newRow("a material naming a missing texture")
            << Files {{poster, unlit}} << QStringLiteral("poster") << QString()
            << QStringList {poster, art} << QStringLiteral("missing") << QStringList {poster};
    QTest::newRow("a broken material: no fallback to the texture")
            << Files {{poster, "{"}, {posterTexture, anyTexture}} << QStringLiteral("poster")
            << QString() << QStringList {poster} << QStringLiteral("broken")
            << QStringList {poster};
    QTest::newRow("a material without $basetexture")
            << Files {{poster, "UnlitGeneric { }"}} << QStringLiteral("poster") << QString()
            << QStringList {poster} << QStringLiteral("no $basetexture") << QStringList {poster};
    // The path is refused before it is used, so it does not appear in `tried`.
    QTest::newRow("a material naming a texture outside the game")
            << Files {{poster, "UnlitGeneric { $basetexture ..\\..\\..\\secret }"}}
            << QStringLiteral("poster") << QString() << QStringList {poster}
            << QStringLiteral("may not be looked up") << QStringList {poster};

    const QString base = QStringLiteral("materials/vgui/base.vmt");
    QTest::newRow("a Patch material inheriting the texture")
            << Files {{poster, "patch { include materials\\vgui\\base.vmt }"},
                      {base, unlit},
                      {art, anyTexture}}
            << QStringLiteral("poster") << art << QStringList {poster, base, art} << QString()
            << QStringList {poster, base};
    // The base is there and could be read, but the Patch gives its own texture, so even its size
    // must not be asked.
    QTest::newRow("a Patch material inserting the texture: the base unread")
            << Files {{poster,
                       "patch { include materials/vgui/base.vmt insert { $basetexture "
                       "vgui/art/poster_art } }"},
                      {base, unlit},
                      {art, anyTexture}}
            << QStringLiteral("poster") << art << QStringList {poster, art} << QString()
            << QStringList {poster};
    // The included file is looked up like any other, so the same path is asked and read a second
    // time. It turns out to be a Patch again, and the lookup ends there with an error.
    QTest::newRow("a Patch material including itself: no loop")
            << Files {{poster, "patch { include materials/vgui/poster.vmt }"}}
            << QStringLiteral("poster") << QString() << QStringList {poster, poster}
            << QStringLiteral("another Patch material") << QStringList {poster, poster};
    QTest::newRow("a Patch material including another: one level only")
            << Files {{poster, "patch { include materials/vgui/base.vmt }"},
                      {base, "patch { include materials/vgui/other.vmt }"},
                      {QStringLiteral("materials/vgui/other.vmt"), unlit},
                      {art, anyTexture}}
            << QStringLiteral("poster") << QString() << QStringList {poster, base}
            << QStringLiteral("another Patch material") << QStringList {poster, base};
    // The base is asked for but cannot be read, which is why it is in `tried` and not in `reads`.
    QTest::newRow("a Patch material including a missing one")
            << Files {{poster, "patch { include materials/vgui/base.vmt }"}}
            << QStringLiteral("poster") << QString() << QStringList {poster, base}
            << QStringLiteral("missing") << QStringList {poster};
    QTest::newRow("a Patch material including a path outside materials/")
            << Files {{poster, "patch { include ../../cfg/config.vmt }"}}
            << QStringLiteral("poster") << QString() << QStringList {poster}
            << QStringLiteral("not a material's path") << QStringList {poster};
    // The size is enough to refuse it, so nothing is read, and the texture of the same name does
    // not take its place.
    QTest::newRow("a material over 1 MiB: not read")
            << Files {{poster, QByteArray(materialSizeLimit + 1, ' ')}, {posterTexture, anyTexture}}
            << QStringLiteral("poster") << QString() << QStringList {poster}
            << QStringLiteral("more than") << QStringList();
    // Padded with spaces to exactly the limit, which is still accepted; with the row before, this
    // fixes the boundary to one byte.
    QTest::newRow("a material of 1 MiB: read")
            << Files {{poster, unlit + QByteArray(materialSizeLimit - unlit.size(), ' ')},
                      {art, anyTexture}}
            << QStringLiteral("poster") << art << QStringList {poster, art} << QString()
            << QStringList {poster};
    // The file is listed under the very path that plain joining would produce, so a lookup that
    // failed to refuse the name would find it.
    QTest::newRow("a name climbing out: nothing looked at")
            << Files {{QStringLiteral("materials/vgui/../../x.vtf"), anyTexture}}
            << QStringLiteral("../../x") << QString() << QStringList()
            << QStringLiteral("may not be looked up") << QStringList();
}

void VtfTest::menuLookups()
{
    QFETCH(Files, files);
    QFETCH(QString, name);
    QFETCH(QString, texture);
    QFETCH(QStringList, tried);
    QFETCH(QString, error);
    QFETCH(QStringList, reads);
    // Kept in a variable because the view points back into it and its two records are read after
    // the lookup.
    Content content {files, {}, {}};
    const MenuTexture found = findMenuTexture(name, content.view());
    QCOMPARE(found.texture, texture);
    QCOMPARE(found.tried, tried);
    // The list returned to the caller must match the questions really asked, in order and
    // including repeats; comparing both with the same row keeps the report honest.
    QCOMPARE(content.sizesAsked, tried);
    QCOMPARE(content.readsAsked, reads);
    // Every string contains the empty one, so a row that expects no error needs this exact
    // comparison; contains() would let any error through.
    if (error.isEmpty())
        QCOMPARE(found.error, QString());
    else
        QVERIFY2(found.error.contains(error), qPrintable(found.error));
}

QUORVANE_CORE_TEST_MAIN(VtfTest)
