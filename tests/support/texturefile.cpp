// SPDX-License-Identifier: MIT
// Writes a picture as a Valve texture with the tests' texture writer, for the
// demo's posters and chapter images (demo/make-packs.sh):
//   quorvane_texturefile DXT1|BGRA8888 PICTURE TEXTURE
// DXT1 blocks are encoded by libsquish.
#include "coresupport.h"
#include "vtfwriter.h"

#include <QCoreApplication>
#include <QImage>

#include <squish.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 3 || (arguments.at(0) != u"DXT1" && arguments.at(0) != u"BGRA8888")) {
        std::fputs("usage: quorvane_texturefile DXT1|BGRA8888 PICTURE TEXTURE\n", stderr);
        return 2;
    }
    const QImage picture(arguments.at(1));
    if (picture.isNull() || picture.width() > 4096 || picture.height() > 4096) {
        std::fprintf(stderr,
                     "quorvane_texturefile: cannot read %s as a picture of at most "
                     "4096 x 4096\n",
                     qPrintable(arguments.at(1)));
        return 1;
    }
    VtfTexture texture;
    texture.width = quint16(picture.width());
    texture.height = quint16(picture.height());
    if (arguments.at(0) == u"DXT1") {
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        texture.format = VtfFormat::DXT1;
        texture.image.resize(
                squish::GetStorageRequirements(rgba.width(), rgba.height(), squish::kDxt1));
        squish::CompressImage(rgba.constBits(), rgba.width(), rgba.height(), rgba.bytesPerLine(),
                              texture.image.data(), squish::kDxt1);
    } else {
        texture.format = VtfFormat::BGRA8888;
        texture.image
                = vtfPixels(picture.convertToFormat(QImage::Format_ARGB32), VtfFormat::BGRA8888);
    }
    writeFile(arguments.at(2), vtfFileBytes(texture));
    return 0;
}
