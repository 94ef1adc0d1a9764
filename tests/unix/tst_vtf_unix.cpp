// SPDX-License-Identifier: MIT
// Textures against libsquish, the DXT reference, which only the Linux build
// has (Debian's package), and a FIFO named as a poster.
#include "tst_vtf.h"

#include "coresupport.h"

#include <QRandomGenerator>
#include <QTest>

#include <squish.h>

class VtfUnixTest : public VtfTest
{
    Q_OBJECT

protected slots:
    void againstLibsquish_data();

private slots:
    void againstLibsquish();
    void fifoNamedAsPoster();
};

void VtfUnixTest::againstLibsquish_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("encoded"); // a picture libsquish encoded, or random blocks

    const QList<QPair<const char *, quint32>> formats {
            {"DXT1", VtfFormat::DXT1},
            {"DXT1 with one-bit alpha", VtfFormat::DXT1OneBitAlpha},
            {"DXT3", VtfFormat::DXT3},
            {"DXT5", VtfFormat::DXT5}};
    for (const auto &[name, format] : formats) {
        for (const QSize size : {QSize(1, 1), QSize(3, 5), QSize(64, 64), QSize(130, 66)}) {
            for (const bool encoded : {true, false}) {
                QTest::addRow("%s, %d x %d, %s", name, size.width(), size.height(),
                              encoded ? "encoded picture" : "random blocks")
                        << format << size << encoded;
            }
        }
    }
    QTest::newRow("DXT5, 4096 x 4096, random blocks")
            << quint32(VtfFormat::DXT5) << QSize(4096, 4096) << false;
}

// DXT blocks are those of DirectDraw Surfaces: Quorvane's decoding of blocks
// that libsquish encoded, and of random ones (every mode of colours and
// alphas), matches libsquish's own decoding exactly, pixel by pixel, but for
// DXT1 without alpha, where the transparent texels of the three-colour mode
// show opaque black.
void VtfUnixTest::againstLibsquish()
{
    QFETCH(quint32, format);
    QFETCH(QSize, size);
    QFETCH(bool, encoded);
    const int flags = format == VtfFormat::DXT3 ? squish::kDxt3
            : format == VtfFormat::DXT5         ? squish::kDxt5
                                                : squish::kDxt1;
    const int width = size.width();
    const int height = size.height();
    QByteArray blocks(squish::GetStorageRequirements(width, height, flags), '\0');
    QCOMPARE(blocks.size(), vtfImageBytes(format, width, height));
    if (encoded) {
        // Alpha ramps to 0 on the right, so DXT1 blocks there use the
        // three-colour mode's transparent texels.
        QImage picture = distinctPicture(width, height);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const QRgb pixel = picture.pixel(x, y);
                picture.setPixel(x, y,
                                 qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel),
                                       x * 3 >= width * 2 ? 0 : qAlpha(pixel)));
            }
        }
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        squish::CompressImage(rgba.constBits(), width, height, rgba.bytesPerLine(), blocks.data(),
                              flags);
    } else {
        QRandomGenerator random(width * 7919 + height + int(format));
        random.fillRange(reinterpret_cast<quint32 *>(blocks.data()), blocks.size() / 4);
    }
    QImage reference(width, height, QImage::Format_RGBA8888);
    squish::DecompressImage(reference.bits(), width, height, reference.bytesPerLine(),
                            blocks.constData(), flags);
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    if (format == VtfFormat::DXT1)
        reference = reference.convertToFormat(QImage::Format_RGB32);

    VtfTexture texture = blockTexture(format, width, height, blocks);
    const VtfResult result = decoded(texture);
    QCOMPARE(result.error, QString());
    COMPARE_IMAGES(result.image, reference);
}

// A FIFO named as a poster is opened without blocking and closed unread: no
// reader of it is left waiting for a writer.
void VtfUnixTest::fifoNamedAsPoster()
{
    TemporaryFolder folder;
    const QString fifo = folder.filePath(QStringLiteral("poster.vtf"));
    const FifoWatch watch(fifo);
    const VtfResult result = decodeVtfFile(fifo);
    QVERIFY(result.image.isNull());
    QVERIFY2(result.error.contains(u"not a regular file"), qPrintable(result.error));
    // A reader blocked in open() would have been released, and counted.
    QCOMPARE(watch.readersReleased(), 0);
}

QUORVANE_PLATFORM_TESTS(VtfUnixTest);
#include "tst_vtf_unix.moc"
