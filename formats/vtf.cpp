// SPDX-License-Identifier: MIT
#include "vtf.h"

#include "io/regularfile.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Valve's numbers of the formats read here.
enum Format : quint32 {
    // The gaps in the numbering matter: 7, 9 and 10 match no case in formatInfo, so a texture in
    // one of them is refused. A format added here needs its size in formatInfo and a case in
    // decodePixels or in the decodeBlocks that takes a format.
    RGBA8888 = 0,
    ABGR8888 = 1,
    RGB888 = 2,
    BGR888 = 3,
    RGB565 = 4,
    I8 = 5,
    IA88 = 6,
    A8 = 8,
    ARGB8888 = 11,
    BGRA8888 = 12,
    DXT1 = 13,
    DXT3 = 14,
    DXT5 = 15,
    BGRX8888 = 16,
    BGR565 = 17,
    BGRX5551 = 18,
    BGRA4444 = 19,
    DXT1OneBitAlpha = 20,
    BGRA5551 = 21,
};
// All 32 bits set, the value the format field holds when there is no low-resolution image; as a
// signed number it is -1.
constexpr quint32 noLowResImage = 0xffffffff;
constexpr quint32 envmapFlag = 0x4000;
constexpr quint16 sphereMapFirstFrame = 0xffff;
constexpr quint8 imageResourceTag = 0x30;
constexpr quint8 resourceWithoutData = 0x02;
// The first read in decodeVtf is also this long: the last fixed field, the resource count, ends at
// byte 72, so these 80 bytes hold all the fields.
constexpr qint64 resourceDirectoryStart = 80;
// Three tag bytes, one flag byte, then a 32-bit little-endian offset from the start of the file.
constexpr qint64 resourceEntrySize = 8;
// Valve's tools write a handful of resources; this bounds the directory read.
constexpr quint32 resourceLimit = 32;

// What decodeVtf needs to know of a format before it reads pixels: how large a mipmap is, which
// decoder takes it, and whether the image gets an alpha channel.
struct FormatInfo
{
    int bytes; // per pixel, or per 4x4 block
    bool blocks;
    bool alpha;
};

// Empty for a number that is not decoded here. decodeVtf relies on that to refuse a format before
// any size is computed from it.
std::optional<FormatInfo> formatInfo(quint32 format)
{
    switch (format) {
    case RGBA8888:
    case ABGR8888:
    case ARGB8888:
    case BGRA8888:
        return FormatInfo {4, false, true};
    case BGRX8888:
        return FormatInfo {4, false, false};
    case RGB888:
    case BGR888:
        return FormatInfo {3, false, false};
    case RGB565:
    case BGR565:
    case BGRX5551:
        return FormatInfo {2, false, false};
    case BGRA4444:
    case BGRA5551:
    case IA88:
        return FormatInfo {2, false, true};
    case I8:
        return FormatInfo {1, false, false};
    case A8:
        return FormatInfo {1, false, true};
    case DXT1:
        return FormatInfo {8, true, false};
    case DXT1OneBitAlpha:
        return FormatInfo {8, true, true};
    case DXT3:
    case DXT5:
        return FormatInfo {16, true, true};
    }
    return std::nullopt;
}

// One mipmap of every frame, face and slice: at most 4096 x 4096 pixels of
// 4 bytes, 0xffff slices, 7 faces and 0xffff frames, below 2^61 bytes. The
// sums of mipmaps are checked against the file's size before each addition,
// so no size computed below overflows 64 bits, however large the counts.
constexpr qint64 largestImage = qint64(vtfSideLimit) * vtfSideLimit * 4;
// In powers of two: 4096 x 4096 x 4 is 2^26, and the other factors stay below 2^16, 2^3 and 2^16,
// which together make 2^61. A larger vtfSideLimit stops the build here rather than overflowing
// later.
static_assert(largestImage * 0xffff * 7 * 0xffff < (qint64(1) << 61));

// The bytes of one slice of one face of one frame. The first factor is widened, so the whole
// product is computed in 64 bits.
qint64 imageBytes(const FormatInfo &format, int width, int height)
{
    // Sides round up to whole blocks: a 5 x 5 DXT1 image takes 2 x 2 blocks, 32 bytes, and a 1 x 1
    // image still takes a full block.
    if (format.blocks)
        return qint64((width + 3) / 4) * ((height + 3) / 4) * format.bytes;
    return qint64(width) * height * format.bytes;
}

// A failed result: a null image, the text, and the byte where reading went wrong, or -1 when no
// byte of the file is to blame.
VtfResult fault(qint64 offset, const QString &error)
{
    return {QImage(), error, offset};
}

// Widens 5 bits to 8 by repeating the top bits below, so that both ends of the range are reached:
// 0 stays 0, 16 gives 132 and 31 gives 255, where a plain shift would stop at 248.
int expand5(int v)
{
    return (v << 3) | (v >> 2);
}

// The same for 6 bits: 32 gives 130 and 63 gives 255.
int expand6(int v)
{
    return (v << 2) | (v >> 4);
}

// Calls `pixel` with the address of each pixel's `Bytes` bytes and stores the colour it returns.
// The image must have 32 bits a pixel, and `data` must hold width x height x Bytes bytes.
template<int Bytes, typename Pixel> void fillPixels(QImage &image, const uchar *data, Pixel pixel)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Source rows follow each other without padding, so a row's start comes from the width and
        // not from the image's own line length.
        const uchar *p = data + qsizetype(y) * width * Bytes;
        for (int x = 0; x < width; ++x, p += Bytes)
            line[x] = pixel(p);
    }
}

// Expects a format that formatInfo knows and does not mark as blocks; for another number the image
// is left unfilled. Formats without alpha go through qRgb, which sets alpha to 255, as
// Format_RGB32 requires.
void decodePixels(QImage &image, quint32 format, const uchar *data)
{
    // Low byte first. The result is a non-negative int of 16 bits, so the topmost field of a pixel
    // needs a shift but no mask.
    const auto word = [](const uchar *p) { return p[0] | p[1] << 8; };
    switch (format) {
    case RGBA8888:
        return fillPixels<4>(image, data,
                             [](const uchar *p) { return qRgba(p[0], p[1], p[2], p[3]); });
    case ABGR8888:
        return fillPixels<4>(image, data,
                             [](const uchar *p) { return qRgba(p[3], p[2], p[1], p[0]); });
    case ARGB8888:
        // Despite its name, the files hold G, B, A, R: how Valve's tools write
        // it, and how VTFLib's and srctools' readers read it.
        return fillPixels<4>(image, data,
                             [](const uchar *p) { return qRgba(p[3], p[0], p[1], p[2]); });
    case BGRA8888:
        return fillPixels<4>(image, data,
                             [](const uchar *p) { return qRgba(p[2], p[1], p[0], p[3]); });
    case BGRX8888:
        return fillPixels<4>(image, data, [](const uchar *p) { return qRgb(p[2], p[1], p[0]); });
    case RGB888:
        return fillPixels<3>(image, data, [](const uchar *p) { return qRgb(p[0], p[1], p[2]); });
    case BGR888:
        return fillPixels<3>(image, data, [](const uchar *p) { return qRgb(p[2], p[1], p[0]); });
    // Red is in the lowest five bits here: the word 0x001F is pure red.
    case RGB565:
        return fillPixels<2>(image, data, [word](const uchar *p) {
            const int v = word(p);
            return qRgb(expand5(v & 31), expand6(v >> 5 & 63), expand5(v >> 11));
        });
    // Red is in the highest five bits here: the word 0xF800 is pure red, as in the colours of DXT
    // blocks.
    case BGR565:
        return fillPixels<2>(image, data, [word](const uchar *p) {
            const int v = word(p);
            return qRgb(expand5(v >> 11), expand6(v >> 5 & 63), expand5(v & 31));
        });
    // Multiplying by 17 repeats the four bits, so 15 becomes 255 and 8 becomes 136. The word
    // 0xF00F is opaque blue.
    case BGRA4444:
        return fillPixels<2>(image, data, [word](const uchar *p) {
            const int v = word(p);
            return qRgba((v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17, (v >> 12) * 17);
        });
    // The top bit is the whole alpha: 0xFC00 is opaque red, 0x7C00 the same red fully transparent.
    case BGRA5551:
        return fillPixels<2>(image, data, [word](const uchar *p) {
            const int v = word(p);
            return qRgba(expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31),
                         v >> 15 ? 255 : 0);
        });
    // The same layout with the top bit ignored: 0x7C00 and 0xFC00 give the same opaque red.
    case BGRX5551:
        return fillPixels<2>(image, data, [word](const uchar *p) {
            const int v = word(p);
            return qRgb(expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
        });
    case I8:
        return fillPixels<1>(image, data, [](const uchar *p) { return qRgb(p[0], p[0], p[0]); });
    case IA88:
        return fillPixels<2>(image, data,
                             [](const uchar *p) { return qRgba(p[0], p[0], p[0], p[1]); });
    // The format stores no colour, so black stands in for it and the one byte becomes the alpha.
    case A8:
        return fillPixels<1>(image, data, [](const uchar *p) { return qRgba(0, 0, 0, p[0]); });
    }
}

// An endpoint colour of a DXT block, with red in the top bits; the result is opaque.
QRgb colour565(int v)
{
    return qRgb(expand5(v >> 11), expand6(v >> 5 & 63), expand5(v & 31));
}

// A colour two parts `a` and one part `b`, or halfway, truncated as libsquish
// does: hardware rounds either way by one.
QRgb mix(QRgb a, QRgb b, int partsA, int partsB)
{
    // The parts add up to 3 or 2. Between 255 and 0, parts 2 and 1 give 170, 1 and 2 give 85, and
    // halfway gives 127.
    const int parts = partsA + partsB;
    return qRgb((qRed(a) * partsA + qRed(b) * partsB) / parts,
                (qGreen(a) * partsA + qGreen(b) * partsB) / parts,
                (qBlue(a) * partsA + qBlue(b) * partsB) / parts);
}

// The four colours of a colour block. Only DXT1 has the three-colour mode
// (first colour not above the second), whose fourth entry is transparent
// black: opaque black when the texture says it has no alpha.
void colourPalette(const uchar *block, bool dxt1, bool oneBitAlpha, QRgb palette[4])
{
    const int first = block[0] | block[1] << 8;
    const int second = block[2] | block[3] << 8;
    palette[0] = colour565(first);
    palette[1] = colour565(second);
    // The raw 16-bit words are compared, not the expanded colours, since their order is what
    // selects the mode. Equal words in DXT1 select three colours. DXT3 and DXT5 take this branch
    // whatever the order.
    if (!dxt1 || first > second) {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        palette[3] = oneBitAlpha ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
    }
}

// The eight alpha values of a DXT5 alpha block, each division by a constant
// of its own (a shared loop would divide by a variable, far slower).
void alphaPalette(const uchar *block, int palette[8])
{
    const int first = block[0];
    const int second = block[1];
    palette[0] = first;
    palette[1] = second;
    // The order of the two stored values selects the mode: descending gives six steps between
    // them, otherwise four steps plus fixed 0 and 255. With 255 and 0 the steps run 218, 182, 145,
    // 109, 72, 36.
    if (first > second) {
        palette[2] = (6 * first + second) / 7;
        palette[3] = (5 * first + 2 * second) / 7;
        palette[4] = (4 * first + 3 * second) / 7;
        palette[5] = (3 * first + 4 * second) / 7;
        palette[6] = (2 * first + 5 * second) / 7;
        palette[7] = (first + 6 * second) / 7;
    } else {
        // With 0 and 255 the four steps are 51, 102, 153 and 204. Two equal values also come here,
        // and each step then equals them.
        palette[2] = (4 * first + second) / 5;
        palette[3] = (3 * first + 2 * second) / 5;
        palette[4] = (2 * first + 3 * second) / 5;
        palette[5] = (first + 4 * second) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

// The 16 texels of the block at `block` in `Format`, row by row.
template<quint32 Format> void decodeBlock(const uchar *block, QRgb texels[16])
{
    constexpr bool dxt1 = Format == DXT1 || Format == DXT1OneBitAlpha;
    // A 16-byte block holds its alpha in the first eight bytes and its colours in the last eight;
    // an 8-byte block is colours alone.
    const uchar *colours = dxt1 ? block : block + 8;
    QRgb palette[4];
    colourPalette(colours, dxt1, Format == DXT1OneBitAlpha, palette);
    // Two bits a texel, the first texel lowest: texel 5, second in the second row, has bits 10 and
    // 11. The shift binds tighter than the mask below.
    const quint32 indices = qFromLittleEndian<quint32>(colours + 4);
    for (int texel = 0; texel < 16; ++texel)
        texels[texel] = palette[indices >> 2 * texel & 3];
    // DXT3 stores each texel's alpha directly in four bits, widened by 17 so that 15 becomes 255.
    // The opaque alpha from the palette is masked off first, or it would show through the new one.
    if constexpr (Format == DXT3) {
        const quint64 alphas = qFromLittleEndian<quint64>(block);
        for (int texel = 0; texel < 16; ++texel)
            texels[texel]
                    = (texels[texel] & 0xffffff) | quint32(alphas >> 4 * texel & 15) * 17 << 24;
    } else if constexpr (Format == DXT5) {
        int values[8];
        alphaPalette(block, values);
        // Bytes 2 to 7 hold sixteen 3-bit indices, 48 bits in all. They are joined into one number
        // because an index can cross bytes: texel 2 takes two bits from byte 2 and one from byte
        // 3. Going from byte 7 down leaves byte 2 lowest, where texel 0 is.
        quint64 alphas = 0;
        for (int i = 7; i >= 2; --i)
            alphas = alphas << 8 | block[i];
        for (int texel = 0; texel < 16; ++texel)
            texels[texel]
                    = (texels[texel] & 0xffffff) | quint32(values[alphas >> 3 * texel & 7]) << 24;
    }
}

// Blocks run left to right, top to bottom; a block's texels are numbered
// row by row, their indices packed from the lowest bits. Texels outside the
// image (its sides not multiples of 4) are stored and dropped.
template<quint32 Format> void decodeBlocks(QImage &image, const uchar *data)
{
    // Must agree with the block size in formatInfo: decodeVtf reads as many bytes as that gives,
    // and the walk below steps by this.
    constexpr int blockBytes = Format == DXT1 || Format == DXT1OneBitAlpha ? 8 : 16;
    const int width = image.width();
    const int height = image.height();
    // One detaching call for the whole image, not one a row of each block.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar *block = data;
    for (int top = 0; top < height; top += 4) {
        const int rows = std::min(4, height - top);
        // `block` advances for partly covered blocks too. An image 5 wide has two blocks a row;
        // the second fills one column, yet all its bytes are passed over.
        for (int left = 0; left < width; left += 4, block += blockBytes) {
            QRgb texels[16];
            decodeBlock<Format>(block, texels);
            const int columns = std::min(4, width - left);
            for (int y = 0; y < rows; ++y) {
                auto *line = reinterpret_cast<QRgb *>(bits + (top + y) * stride) + left;
                // The source steps by four whatever `columns` is, so texels beyond the right edge
                // are skipped and do not shift into the next row.
                std::copy_n(texels + 4 * y, columns, line);
            }
        }
    }
}

// Turns the format number, known only at run time, into the template built for it. The image is
// left unfilled for a number that is not a block format.
void decodeBlocks(QImage &image, quint32 format, const uchar *data)
{
    switch (format) {
    case DXT1:
        return decodeBlocks<DXT1>(image, data);
    case DXT1OneBitAlpha:
        return decodeBlocks<DXT1OneBitAlpha>(image, data);
    case DXT3:
        return decodeBlocks<DXT3>(image, data);
    case DXT5:
        return decodeBlocks<DXT5>(image, data);
    }
}

} // namespace

// Calls `read` for the header, from 7.3 on for the resource directory, and last for the pixels of
// the one mipmap shown. The checks before each call keep its range within `size`, which the
// overload for bytes in memory depends on. The pixels are those of the first frame, face and
// slice.
VtfResult decodeVtf(qint64 size, const VtfReadFunction &read, QSize box)
{
    if (size <= 0)
        return fault(0, QStringLiteral("the file is empty"));
    // A file may be shorter than 80 bytes and still hold a complete older header, so the read is
    // cut to the file instead of refused.
    const qint64 headLength = std::min(size, resourceDirectoryStart);
    const QByteArray head = read(0, headLength);
    // From here `head` has all the bytes asked for, so comparing `size` with a field's end is
    // enough before reading that field.
    if (head.size() != headLength)
        return fault(head.size(), QStringLiteral("the header could not be read"));
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const auto u16 = [h](int at) { return qFromLittleEndian<quint16>(h + at); };
    const auto u32 = [h](int at) { return qFromLittleEndian<quint32>(h + at); };

    // The length 4 is given so that the NUL after the letters is compared too.
    if (size < 4 || !head.startsWith(QByteArrayView("VTF\0", 4)))
        return fault(0, QStringLiteral("it is not a VTF texture (no \"VTF\" signature)"));
    // Sixteen bytes cover the version and the header size, which have to be known before the other
    // fields can be bounded.
    if (size < 16)
        return fault(size, QStringLiteral("the header is cut at byte %1").arg(size));
    const quint32 major = u32(4);
    const quint32 minor = u32(8);
    if (major != 7)
        return fault(
                4,
                QStringLiteral("version %1.%2 is not read (7.0 to 7.5 are)").arg(major).arg(minor));
    if (minor > 5)
        return fault(8, QStringLiteral("version 7.%1 is not read (7.0 to 7.5 are)").arg(minor));
    // The fields end after the low-resolution size (7.0, 7.1), the depth (7.2)
    // or the resource count (7.3 and later).
    const qint64 fieldsEnd = minor < 2 ? 63 : minor < 3 ? 65 : 72;
    // Allows the reads below without further checks: byte 62 is the last one used before 7.2, the
    // depth ends at 65 and the resource count at 72.
    if (size < fieldsEnd)
        return fault(size,
                     QStringLiteral("the header is cut at byte %1 (version 7.%2 has %3)")
                             .arg(size)
                             .arg(minor)
                             .arg(fieldsEnd));
    const quint32 headerSize = u32(12);
    if (headerSize < fieldsEnd)
        return fault(12,
                     QStringLiteral("the header size %1 is smaller than its fields (%2 bytes)")
                             .arg(headerSize)
                             .arg(fieldsEnd));
    // The header size now lies between `fieldsEnd` and `size`, so `size - headerSize` further down
    // cannot be negative.
    if (headerSize > size)
        return fault(12,
                     QStringLiteral("the header size %1 points past the end of the file (%2 bytes)")
                             .arg(headerSize)
                             .arg(size));
    const int width = u16(16);
    const int height = u16(18);
    if (width == 0 || width > vtfSideLimit)
        return fault(16,
                     QStringLiteral("the width %1 is not between 1 and %2")
                             .arg(width)
                             .arg(vtfSideLimit));
    if (height == 0 || height > vtfSideLimit)
        return fault(18,
                     QStringLiteral("the height %1 is not between 1 and %2")
                             .arg(height)
                             .arg(vtfSideLimit));
    const quint32 flags = u32(20);
    const quint16 frames = u16(24);
    const quint16 firstFrame = u16(26);
    const quint32 format = u32(52);
    const int mipCount = h[56];
    // Textures before 7.2 have no depth field and count as one slice. The field starts at an odd
    // byte, which qFromLittleEndian reads without needing alignment.
    const quint16 depth = minor >= 2 ? u16(63) : 1;
    if (frames == 0)
        return fault(24, QStringLiteral("the frame count is 0"));
    if (depth == 0)
        return fault(63, QStringLiteral("the depth is 0"));
    const std::optional<FormatInfo> info = formatInfo(format);
    if (!info)
        return fault(52, QStringLiteral("the image format %1 is not read").arg(qint32(format)));
    // Counts the halvings until the longest side reaches 1: 256 x 64 x 1 has 9 levels, as 256 >> 8
    // is 1 and 256 >> 9 is 0. With sides of 16 bits at most there are no more than 16, which also
    // keeps the shifts by a level below the width of an int.
    int levels = 1;
    while ((std::max({width, height, int(depth)}) >> levels) > 0)
        ++levels;
    if (mipCount == 0 || mipCount > levels)
        return fault(56,
                     QStringLiteral("the mipmap count %1 is not between 1 and the %2 levels of a "
                                    "%3 x %4 x %5 texture")
                             .arg(mipCount)
                             .arg(levels)
                             .arg(width)
                             .arg(height)
                             .arg(depth));
    // An environment map holds six faces; below 7.5, seven when its first
    // frame is -1.
    int faces = 1;
    if (flags & envmapFlag)
        faces = minor < 5 && firstFrame == sphereMapFirstFrame ? 7 : 6;

    qint64 dataStart = 0;
    if (minor >= 3) {
        const quint32 count = u32(68);
        // Checked before the count is used, so the directory ends at byte 80 + 32 x 8 = 336 at the
        // latest.
        if (count > resourceLimit)
            return fault(68,
                         QStringLiteral("the resource count %1 is over %2")
                                 .arg(count)
                                 .arg(resourceLimit));
        const qint64 directoryEnd = resourceDirectoryStart + count * resourceEntrySize;
        // The header size was already found to lie within the file, so a directory inside the
        // header is inside the file too.
        if (headerSize < directoryEnd)
            return fault(12,
                         QStringLiteral("the header size %1 leaves no room for %2 resources")
                                 .arg(headerSize)
                                 .arg(count));
        const QByteArray directory
                = read(resourceDirectoryStart, directoryEnd - resourceDirectoryStart);
        if (directory.size() != directoryEnd - resourceDirectoryStart)
            return fault(resourceDirectoryStart + directory.size(),
                         QStringLiteral("the resource directory could not be read"));
        const auto *entries = reinterpret_cast<const uchar *>(directory.constData());
        qint64 entry = -1;
        // Stops at the first entry with the image's tag; a later one with the same tag is ignored.
        for (quint32 i = 0; i < count && entry < 0; ++i) {
            const uchar *e = entries + i * resourceEntrySize;
            if (e[0] == imageResourceTag && e[1] == 0 && e[2] == 0)
                entry = i;
        }
        if (entry < 0)
            return fault(resourceDirectoryStart,
                         QStringLiteral("the resource directory has no image (tag 0x30)"));
        const uchar *e = entries + entry * resourceEntrySize;
        // The entry's place in the file, for the faults: entry 1 starts at byte 88, with its flags
        // at 91 and its offset at 92.
        const qint64 at = resourceDirectoryStart + entry * resourceEntrySize;
        if (e[3] & resourceWithoutData)
            return fault(at + 3, QStringLiteral("the image resource is marked as holding no data"));
        dataStart = qFromLittleEndian<quint32>(e + 4);
        // Keeps `size - dataEnd` from being negative in the mipmap loop. An offset equal to the
        // size passes here and fails there, since each mipmap has at least one byte.
        if (dataStart > size)
            return fault(at + 4,
                         QStringLiteral("the image resource's offset %1 points past the end of the "
                                        "file (%2 bytes)")
                                 .arg(dataStart)
                                 .arg(size));
    } else {
        // The low-resolution image lies between the header and the mipmaps.
        const quint32 lowFormat = u32(57);
        const int lowWidth = h[61];
        const int lowHeight = h[62];
        qint64 lowBytes = 0;
        // Without such an image its format does not matter, so an unknown number is refused only
        // when the image has a size to work out.
        if (lowFormat != noLowResImage && lowWidth > 0 && lowHeight > 0) {
            const std::optional<FormatInfo> lowInfo = formatInfo(lowFormat);
            if (!lowInfo)
                return fault(57,
                             QStringLiteral("the low-resolution image format %1 is unknown, so the "
                                            "image cannot be found")
                                     .arg(qint32(lowFormat)));
            // Needed just to skip it; its pixels are not read. With an 80-byte header and a 16 x
            // 16 DXT1 image of 128 bytes, the mipmaps start at byte 208.
            lowBytes = imageBytes(*lowInfo, lowWidth, lowHeight);
        }
        if (lowBytes > size - headerSize)
            return fault(headerSize,
                         QStringLiteral("the low-resolution image from byte %1 runs past the end "
                                        "of the file (%2 bytes)")
                                 .arg(headerSize)
                                 .arg(size));
        dataStart = headerSize + lowBytes;
    }

    // The mipmap decoded: the largest, or the smallest still as large as the
    // largest fitted to `box` would be shown.
    const auto levelSize = [width, height](int level) {
        // A side stops at 1 while the other goes on halving: level 7 of 256 x 64 is 2 x 1.
        return QSize(std::max(1, width >> level), std::max(1, height >> level));
    };
    int shownLevel = 0;
    // An invalid box, or one the texture already fits, leaves the full size. For 1024 x 512 in a
    // box of 200 x 200 the fitted size is 200 x 100: level 2, 256 x 128, still covers it and level
    // 3, 128 x 64, does not, so level 2 is decoded. The image keeps the mipmap's size; scaling it
    // to the box is left to the caller.
    if (box.isValid() && (width > box.width() || height > box.height())) {
        const QSize fitted = QSize(width, height).scaled(box, Qt::KeepAspectRatio);
        while (shownLevel + 1 < mipCount && levelSize(shownLevel + 1).width() >= fitted.width()
               && levelSize(shownLevel + 1).height() >= fitted.height())
            ++shownLevel;
    }

    // Mipmaps run from the smallest to the largest, each holding every frame,
    // face and slice; a mipmap's first frame, face and slice comes right after
    // the smaller mipmaps. The whole run must lie in the file, as the game
    // loads it all.
    qint64 imageStart = dataStart;
    // Two sums run together: `dataEnd` takes in each mipmap, `imageStart` only those smaller than
    // the one shown.
    qint64 dataEnd = dataStart;
    // For 8 x 8 DXT1 with four mipmaps, one face and one frame, the three smaller ones take 8
    // bytes each, so the largest starts 24 bytes after `dataStart` and the run ends at 56.
    for (int level = mipCount - 1; level >= 0; --level) {
        const QSize sides = levelSize(level);
        // The depth halves with each level, down to 1; faces and frames do not. The 64-bit result
        // of imageBytes comes first, so the rest is multiplied in 64 bits.
        const qint64 mipBytes = imageBytes(*info, sides.width(), sides.height())
                * std::max(1, depth >> level) * faces * frames;
        // Compared with the bytes left, not added first: `dataEnd` stays at or below `size`, and
        // the sum cannot overflow.
        if (mipBytes > size - dataEnd)
            return fault(
                    dataStart,
                    QStringLiteral(
                            "the image data from byte %1 runs past the end of the file (%2 bytes)")
                            .arg(dataStart)
                            .arg(size));
        dataEnd += mipBytes;
        if (level > shownLevel)
            imageStart += mipBytes;
    }
    const QSize shown = levelSize(shownLevel);
    // One frame, face and slice, a part of the `mipBytes` already checked for this level, so the
    // range lies in the file.
    const qint64 length = imageBytes(*info, shown.width(), shown.height());
    const QByteArray data = read(imageStart, length);
    if (data.size() != length)
        return fault(imageStart + data.size(), QStringLiteral("the image data could not be read"));

    QImage image(shown, info->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated. No byte of the file is at fault, hence
    // the -1.
    if (image.isNull())
        return fault(-1,
                     QStringLiteral("there is no memory for a %1 x %2 image")
                             .arg(shown.width())
                             .arg(shown.height()));
    const auto *pixels = reinterpret_cast<const uchar *>(data.constData());
    // formatInfo's `blocks` sends the format to the decoder that has a case for it; the wrong one
    // would leave the image unfilled.
    if (info->blocks)
        decodeBlocks(image, format, pixels);
    else
        decodePixels(image, format, pixels);
    return {image, QString(), -1};
}

// The bytes need to last only for this call, since the decoded image holds its own pixels.
VtfResult decodeVtf(const QByteArray &bytes, QSize box)
{
    return decodeVtf(
            bytes.size(),
            [&bytes](qint64 offset, qint64 length) {
                // Callers ask only within the size: no copy of the image's bytes.
                return QByteArray::fromRawData(bytes.constData() + offset, qsizetype(length));
            },
            box);
}

// The texture is the `size` bytes at `start` of the device. Offsets in the result count from
// `start`, not from the device's beginning, and the device's position is moved.
VtfResult decodeVtf(QIODevice &device, qint64 start, qint64 size, QSize box)
{
    return decodeVtf(
            size,
            [&device, start](qint64 offset, qint64 length) {
                // An empty array is shorter than any length asked for, so a failed seek is
                // reported as a part that could not be read. A short read below is caught the same
                // way.
                if (!device.seek(start + offset))
                    return QByteArray();
                return device.read(length);
            },
            box);
}

// The file is open only during the call. The faults do not name it, so a caller that shows them
// has to add the path.
VtfResult decodeVtfFile(const QString &path, QSize box)
{
    QFile file;
    const FileOpening opening = openRegularFile(file, path);
    switch (opening.kind) {
    case FileOpening::Opened:
        return decodeVtf(file, 0, file.size(), box);
    case FileOpening::Missing:
        return fault(-1, QStringLiteral("the file is missing"));
    case FileOpening::NotRegular:
        return fault(-1, QStringLiteral("it is not a regular file (a folder, a FIFO or a device)"));
    case FileOpening::Failed:
        return fault(-1, QStringLiteral("it cannot be opened: ") + opening.error);
    }
    // Each kind listed above returns. A kind added to FileOpening needs its own case, as reaching
    // this line is undefined behaviour.
    Q_UNREACHABLE();
}
