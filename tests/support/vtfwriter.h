// SPDX-License-Identifier: MIT
#ifndef QUORVANE_VTFWRITER_H
#define QUORVANE_VTFWRITER_H

// Writes Valve textures (.vtf) for tests, fuzz seeds and the demo: the
// layout written out here on its own, apart from the reader.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtGlobal>

// Valve's numbers of image formats.
namespace VtfFormat {
enum : quint32 {
    RGBA8888 = 0,
    ABGR8888 = 1,
    RGB888 = 2,
    BGR888 = 3,
    RGB565 = 4,
    I8 = 5,
    IA88 = 6,
    P8 = 7,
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
    None = 0xffffffff,
};
}

inline constexpr quint32 vtfEnvmapFlag = 0x4000;

// A texture to write. Every image other than each mipmap's first frame, face
// and slice is filled with `filler`.
struct VtfTexture
{
    quint32 minor = 5; // version 7.minor, 0 to 5
    quint16 width = 1;
    quint16 height = 1;
    quint32 format = VtfFormat::RGBA8888;
    quint32 flags = 0;
    quint16 frames = 1;
    quint16 firstFrame = 0;
    quint16 depth = 1; // written from 7.2 on
    quint8 mipCount = 1;
    // A DXT1 low-resolution image of this size, none when 0.
    quint8 lowResWidth = 0;
    quint8 lowResHeight = 0;
    QByteArray image; // as stored; padded with `filler` or cut to its size
    QList<QByteArray> smallerMipmaps; // levels 1, 2, ... as stored, the same way
    char filler = '\x5a';
};

// The bytes one image of `width` x `height` takes in `format`; -1 when the
// writer does not know the format. Block formats store whole 4x4 blocks.
qint64 vtfImageBytes(quint32 format, int width, int height);

// The faces that `texture` holds in each frame of each mipmap.
int vtfFaces(const VtfTexture &texture);

// The texture's file: the header (64 bytes up to 7.1, 80 for 7.2, 80 and a
// resource directory after it from 7.3 on: a CRC without data, the
// low-resolution image when there is one, the image), the low-resolution
// image, then the mipmaps from the smallest to the largest, each holding
// every frame, then face, then slice.
QByteArray vtfFileBytes(const VtfTexture &texture);

// Where the image data begins in vtfFileBytes(texture).
qint64 vtfDataStart(const VtfTexture &texture);

// The pixels of `image` as stored in one of the formats of 8-bit channels
// (RGBA8888, ABGR8888, ARGB8888, BGRA8888, BGRX8888, RGB888, BGR888).
QByteArray vtfPixels(const QImage &image, quint32 format);

#endif
