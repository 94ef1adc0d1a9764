// SPDX-License-Identifier: MIT
#include "vtfwriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

void put16(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

bool hasLowRes(const VtfTexture &texture)
{
    return texture.lowResWidth > 0 && texture.lowResHeight > 0;
}

int resourceCount(const VtfTexture &texture)
{
    return hasLowRes(texture) ? 3 : 2;
}

qint64 headerSize(const VtfTexture &texture)
{
    if (texture.minor <= 1)
        return 64;
    if (texture.minor == 2)
        return 80;
    return 80 + 8 * resourceCount(texture);
}

qint64 lowResBytes(const VtfTexture &texture)
{
    return hasLowRes(texture)
            ? vtfImageBytes(VtfFormat::DXT1, texture.lowResWidth, texture.lowResHeight)
            : 0;
}

} // namespace

qint64 vtfImageBytes(quint32 format, int width, int height)
{
    const qint64 pixels = qint64(width) * height;
    const qint64 blocks = qint64((width + 3) / 4) * ((height + 3) / 4);
    switch (format) {
    case VtfFormat::RGBA8888:
    case VtfFormat::ABGR8888:
    case VtfFormat::ARGB8888:
    case VtfFormat::BGRA8888:
    case VtfFormat::BGRX8888:
        return pixels * 4;
    case VtfFormat::RGB888:
    case VtfFormat::BGR888:
        return pixels * 3;
    case VtfFormat::RGB565:
    case VtfFormat::BGR565:
    case VtfFormat::BGRX5551:
    case VtfFormat::BGRA4444:
    case VtfFormat::BGRA5551:
    case VtfFormat::IA88:
        return pixels * 2;
    case VtfFormat::I8:
    case VtfFormat::P8:
    case VtfFormat::A8:
        return pixels;
    case VtfFormat::DXT1:
    case VtfFormat::DXT1OneBitAlpha:
        return blocks * 8;
    case VtfFormat::DXT3:
    case VtfFormat::DXT5:
        return blocks * 16;
    }
    return -1;
}

int vtfFaces(const VtfTexture &texture)
{
    if (!(texture.flags & vtfEnvmapFlag))
        return 1;
    return texture.minor < 5 && texture.firstFrame == 0xffff ? 7 : 6;
}

qint64 vtfDataStart(const VtfTexture &texture)
{
    return headerSize(texture) + lowResBytes(texture);
}

QByteArray vtfFileBytes(const VtfTexture &texture)
{
    QByteArray bytes(headerSize(texture), '\0');
    std::memcpy(bytes.data(), "VTF\0", 4);
    put32(bytes, 4, 7);
    put32(bytes, 8, texture.minor);
    put32(bytes, 12, quint32(bytes.size()));
    put16(bytes, 16, texture.width);
    put16(bytes, 18, texture.height);
    put32(bytes, 20, texture.flags);
    put16(bytes, 24, texture.frames);
    put16(bytes, 26, texture.firstFrame);
    const float bumpScale = 1.0f;
    std::memcpy(bytes.data() + 48, &bumpScale, 4);
    put32(bytes, 52, texture.format);
    bytes[56] = char(texture.mipCount);
    put32(bytes, 57, hasLowRes(texture) ? VtfFormat::DXT1 : VtfFormat::None);
    bytes[61] = char(texture.lowResWidth);
    bytes[62] = char(texture.lowResHeight);
    if (texture.minor >= 2)
        put16(bytes, 63, texture.depth);
    if (texture.minor >= 3) {
        put32(bytes, 68, quint32(resourceCount(texture)));
        int entry = 80;
        const auto resource = [&bytes, &entry](const char tag[3], char flags, quint32 value) {
            std::memcpy(bytes.data() + entry, tag, 3);
            bytes[entry + 3] = flags;
            put32(bytes, entry + 4, value);
            entry += 8;
        };
        // A checksum held in the entry itself, so the image is not the first.
        resource("CRC", '\x02', 0x1badc0deu);
        if (hasLowRes(texture))
            resource("\x01\0\0", 0, quint32(headerSize(texture)));
        resource("\x30\0\0", 0, quint32(vtfDataStart(texture)));
    }
    bytes.append(lowResBytes(texture), texture.filler);

    const int faces = vtfFaces(texture);
    for (int level = texture.mipCount - 1; level >= 0; --level) {
        const qint64 image = vtfImageBytes(texture.format, std::max(1, texture.width >> level),
                                           std::max(1, texture.height >> level));
        const int slices = std::max(1, texture.depth >> level);
        for (int frame = 0; frame < texture.frames; ++frame) {
            for (int face = 0; face < faces; ++face) {
                for (int slice = 0; slice < slices; ++slice) {
                    if (frame == 0 && face == 0 && slice == 0) {
                        QByteArray first = level == 0
                                ? texture.image.left(image)
                                : texture.smallerMipmaps.value(level - 1).left(image);
                        first.append(image - first.size(), texture.filler);
                        bytes += first;
                    } else {
                        bytes.append(image, texture.filler);
                    }
                }
            }
        }
    }
    return bytes;
}

QByteArray vtfPixels(const QImage &image, quint32 format)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    bytes.reserve(vtfImageBytes(format, argb.width(), argb.height()));
    const auto put = [&bytes](std::initializer_list<char> channels) {
        bytes.append(channels.begin(), qsizetype(channels.size()));
    };
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const char r = char(qRed(line[x]));
            const char g = char(qGreen(line[x]));
            const char b = char(qBlue(line[x]));
            const char a = char(qAlpha(line[x]));
            switch (format) {
            case VtfFormat::RGBA8888:
                put({r, g, b, a});
                break;
            case VtfFormat::ABGR8888:
                put({a, b, g, r});
                break;
            case VtfFormat::ARGB8888:
                put({g, b, a, r}); // the order of the files, not of the name
                break;
            case VtfFormat::BGRA8888:
                put({b, g, r, a});
                break;
            case VtfFormat::BGRX8888:
                put({b, g, r, '\0'});
                break;
            case VtfFormat::RGB888:
                put({r, g, b});
                break;
            case VtfFormat::BGR888:
                put({b, g, r});
                break;
            default:
                qFatal("vtfPixels: format %u has no 8-bit channels", format);
            }
        }
    }
    return bytes;
}
