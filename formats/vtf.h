// SPDX-License-Identifier: MIT
#ifndef QUORVANE_VTF_H
#define QUORVANE_VTF_H

// Valve's texture format (.vtf), read as the Valve Developer Community's page
// "VTF (Valve Texture Format)" describes it: versions 7.0 to 7.5, the resource
// directory of 7.3 and later (the high-resolution image is the resource
// tagged 0x30 0 0), mipmaps stored from the smallest to the largest, each
// holding every frame, face and depth slice, blocks of 4x4 even below 4x4,
// textures up to 4096 x 4096, environment maps of six faces, seven below 7.5
// when the first frame is -1. The header's fields, their order and sizes
// follow xentax's "Source VTF" notes. DXT1, DXT3 and DXT5 blocks are those of
// Microsoft's "Compressed Texture Formats (Direct3D 9)", "Opaque and 1-Bit
// Alpha Textures" and "Textures with Alpha Channels".
//
// Channel order: a format names its channels from the first byte in memory
// (BGRA8888: blue first) and, for the 16-bit formats, from the lowest bits of
// the little-endian word (BGR565: blue in bits 0-4, red in bits 11-15).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

// What reading a texture gave: its picture, or why there is none and where.
struct VtfResult
{
    QImage image; // a mipmap of the first frame, face and slice (below); null on a fault
    QString error; // why there is no image; empty when there is one
    qint64 offset = -1; // the byte offset of the fault in the file, -1 when it has no place
};

// Sides larger than this are refused, as the format allows no more.
inline constexpr int vtfSideLimit = 4096;

// Reads `length` bytes at `offset` of a texture; fewer when the source ends
// or fails.
using VtfReadFunction = std::function<QByteArray(qint64 offset, qint64 length)>;

// Decodes a texture of `size` bytes through `read`, which is asked only for
// the header, the resource directory (7.3 and later) and the one image
// decoded, each checked against `size` first. That image is the largest
// mipmap; with a valid `box`, the smallest mipmap still at least as large as
// the largest one scaled down to fit `box`: all that a picture shown in `box`
// needs, as the game's renderer picks a mipmap by the size it draws.
VtfResult decodeVtf(qint64 size, const VtfReadFunction &read, QSize box = QSize());

// Decodes a texture held whole in memory.
VtfResult decodeVtf(const QByteArray &bytes, QSize box = QSize());

// Decodes the texture of `size` bytes that starts at `start` in `device`
// (a file of its own, or one inside a pack), seeking to what it reads.
VtfResult decodeVtf(QIODevice &device, qint64 start, qint64 size, QSize box = QSize());

// Decodes the texture file at `path`, opened without blocking: a FIFO, a
// device or a folder is refused unread.
VtfResult decodeVtfFile(const QString &path, QSize box = QSize());

#endif
