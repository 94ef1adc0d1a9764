// SPDX-License-Identifier: MIT
// Writes the texture fuzzer's seeds into the folder given: small textures of
// every version, several formats, mipmaps, frames and faces, and a material.
#include "vtfwriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool write(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    bool written = true;
    const QList<quint32> formats {VtfFormat::DXT1,   VtfFormat::DXT1OneBitAlpha, VtfFormat::DXT3,
                                  VtfFormat::DXT5,   VtfFormat::BGRA8888,        VtfFormat::BGR888,
                                  VtfFormat::RGB565, VtfFormat::BGRA4444,        VtfFormat::IA88,
                                  VtfFormat::A8};
    for (quint32 minor = 0; minor <= 5; ++minor) {
        VtfTexture texture;
        texture.minor = minor;
        texture.width = 8;
        texture.height = 4;
        texture.format = formats.at(minor % formats.size());
        texture.mipCount = 4;
        texture.frames = 2;
        texture.lowResWidth = 4;
        texture.lowResHeight = 4;
        texture.image = QByteArray("\x12\x34\x56\x78\x9a\xbc\xde\xf0").repeated(32);
        written &= write(folder, QStringLiteral("v7.%1.vtf").arg(minor), vtfFileBytes(texture));
    }
    for (const quint32 format : formats) {
        VtfTexture texture;
        texture.width = 5;
        texture.height = 3;
        texture.format = format;
        texture.image = QByteArray("\xf0\x0f\x55\xaa\x01\x80\x7f\xfe").repeated(16);
        written &= write(folder, QStringLiteral("format%1.vtf").arg(format), vtfFileBytes(texture));
    }
    VtfTexture envmap;
    envmap.minor = 4;
    envmap.width = 4;
    envmap.height = 4;
    envmap.flags = vtfEnvmapFlag;
    envmap.firstFrame = 0xffff;
    envmap.format = VtfFormat::DXT1;
    envmap.mipCount = 3;
    written &= write(folder, QStringLiteral("envmap.vtf"), vtfFileBytes(envmap));
    written &= write(folder, QStringLiteral("material.vmt"),
                     "patch\n{\n\tinclude \"materials/vgui/base.vmt\"\n\tinsert\n\t{\n"
                     "\t\t\"$basetexture\" \"vgui\\\\maps\\\\poster\"\n\t}\n}\n");
    return written ? 0 : 1;
}
