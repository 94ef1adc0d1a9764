// SPDX-License-Identifier: MIT
// Bad input from the game folder: launcher entries and pictures that are
// broken, huge, binary, special files or oddly named. None may crash, hang or
// take long, and the folder is never written.
#include "tst_robustness.h"

#include "testsupport.h"
#include "widget.h"

#include "catalogue/mapsfolder.h"
#include "catalogue/picturefile.h"
#include "io/regularfile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <thread>

MakeInput entries(const QStringList &made, const QByteArray &bytes)
{
    return [made, bytes](const GameFolder &game) {
        return std::make_shared<Entries>(game.mapsPath(), made, bytes);
    };
}

MakeInput file(const QString &name, const QByteArray &bytes)
{
    return entries({name}, bytes);
}

MakeInput sparseFile(const QString &name, const QByteArray &head, qint64 size)
{
    return [name, head, size](const GameFolder &game) {
        QFile file(game.writeMapsFile(name, head));
        if (!file.resize(size))
            qFatal("cannot grow %s", qPrintable(file.fileName()));
        return std::shared_ptr<Entries>();
    };
}

const QByteArray controlLauncher = "Control\nsurvival\n\n\n\nOnly\ncontrol01\n";

QByteArray launcher(const QByteArray &name, const QByteArray &picture)
{
    return name + "\ncooperative\nCreator\nhttps://example.org/\n" + picture + "\nTitle\nmap01\n";
}

const QSize pictureSize(40, 30);

QString campaignNames(const QTreeWidgetItem *mode)
{
    QStringList names;
    for (int i = 0; i < mode->childCount(); ++i)
        names.append(mode->child(i)->text(0));
    return names.join(u'|');
}

namespace {

void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * (width - 1 - i)));
}

void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Small, valid files of each format that claim to be 20000 x 20000 pixels.
QByteArray hugePng()
{
    QByteArray png = pictureBytes(pictureSize, "png");
    // The IHDR chunk follows the 8-byte signature: length, type, width, height, ..., CRC.
    putBigEndian(png, 16, 20000, 4);
    putBigEndian(png, 20, 20000, 4);
    putBigEndian(png, 29, crc32(png.mid(12, 17)), 4);
    return png;
}

QByteArray hugeBmp()
{
    QByteArray bmp = pictureBytes(pictureSize, "bmp");
    putLittleEndian(bmp, 18, 20000, 4);
    putLittleEndian(bmp, 22, 20000, 4);
    return bmp;
}

QByteArray hugeJpeg()
{
    QByteArray jpeg = pictureBytes(pictureSize, "jpeg");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    if (frame < 0)
        qFatal("no baseline frame header in the JPEG");
    putBigEndian(jpeg, frame + 5, 20000, 2);
    putBigEndian(jpeg, frame + 7, 20000, 2);
    return jpeg;
}

QByteArray hugeGif()
{
    // A GIF89a whose screen and only image are 20000 x 20000, with a single
    // LZW code block: the reader learns the size before any pixel data.
    QByteArray gif = QByteArray::fromHex("474946383961204e204e800000000000ffffff"
                                         "2c00000000204e204e000202440100"
                                         "3b");
    return gif;
}

QByteArray hugeTiff()
{
    QByteArray tiff = pictureBytes(pictureSize, "tiff");
    // Patch the ImageWidth (256) and ImageLength (257) entries of the first IFD.
    const quint32 ifd = quint8(tiff[4]) | quint8(tiff[5]) << 8 | quint8(tiff[6]) << 16
            | quint32(quint8(tiff[7])) << 24;
    const int entries = quint8(tiff[ifd]) | quint8(tiff[ifd + 1]) << 8;
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        const int tag = quint8(tiff[entry]) | quint8(tiff[entry + 1]) << 8;
        const int type = quint8(tiff[entry + 2]) | quint8(tiff[entry + 3]) << 8;
        if (tag == 256 || tag == 257)
            putLittleEndian(tiff, entry + 8, 20000, type == 3 ? 2 : 4);
    }
    return tiff;
}

// A renamed map file: a BSP-like header, then bytes from a fixed seed.
QByteArray binaryGarbage()
{
    QByteArray bytes("VBSP\x14\0\0\0", 8);
    QRandomGenerator random(20081117);
    bytes.resize(256 * 1024);
    for (qsizetype i = 8; i < bytes.size(); ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// Clicks every mode row and campaign row, and the first and last map row of
// each campaign.
void clickAround(QTreeWidget *tree)
{
    for (int m = 0; m < tree->topLevelItemCount(); ++m) {
        QTreeWidgetItem *mode = tree->topLevelItem(m);
        clickRow(tree, mode);
        for (int c = 0; c < mode->childCount(); ++c) {
            QTreeWidgetItem *campaign = mode->child(c);
            clickRow(tree, campaign);
            if (campaign->childCount() > 0) {
                clickRow(tree, campaign->child(0));
                clickRow(tree, campaign->child(campaign->childCount() - 1));
            }
        }
    }
}

// The text that `bytes` gives in the system's 8-bit encoding, in which a
// launcher file without a byte-order mark is read: UTF-8, or the ANSI code
// page on Windows.
QString systemText(const QByteArray &bytes)
{
    return QStringDecoder(QStringConverter::System).decode(bytes);
}

} // namespace

void RobustnessTest::badLauncherEntries_data()
{
    QTest::addColumn<MakeInput>("make");
    // Null when the entry must be skipped; else the campaign it must load.
    QTest::addColumn<QString>("loadedName");
    QTest::addColumn<int>("mapRows");

    const QString skipped;

    QTest::newRow("empty file: skipped") << MakeInput(file("a.launcher", {})) << skipped << 0;
    QTest::newRow("UTF-8 byte-order mark alone: skipped")
            << MakeInput(file("a.launcher", "\xef\xbb\xbf")) << skipped << 0;
    QTest::newRow("UTF-16 byte-order mark alone: skipped")
            << MakeInput(file("a.launcher", "\xff\xfe")) << skipped << 0;
    // A lone CR ends no line: the file is one line, and line 2 is empty.
    QTest::newRow("CR-only line ends: skipped")
            << MakeInput(file("a.launcher", "Old Mac\rcooperative\rC\rU\r\rT\rmap01\r")) << skipped
            << 0;
    QTest::newRow("NUL bytes inside fields: loaded with them")
            << MakeInput(file("a.launcher",
                              QByteArray("Nul\0Name\ncooperative\nCre\0ator\n\n\nT\0\nmap\0"
                                         "01\n",
                                         39)))
            << QString::fromUtf16(u"Nul\u0000Name", 8) << 0;
    QTest::newRow("NUL byte in the mode line: skipped")
            << MakeInput(file("a.launcher", QByteArray("Nul\ncoop\0erative\n\n\n\nT\nmap01\n", 29)))
            << skipped << 0;
    QTest::newRow("invalid UTF-8: loaded with replacement characters")
            << MakeInput(file("a.launcher", launcher("Bad \xff\xfe\xc3 bytes")))
            << systemText("Bad \xff\xfe\xc3 bytes") << 0;
    // Read as the right characters where the ANSI code page is Windows-1252.
    QTest::newRow("Windows-1252 bytes: loaded in the system's encoding")
            << MakeInput(file("a.launcher", launcher("Caf\xe9 \x93Noir\x94")))
            << systemText("Caf\xe9 \x93Noir\x94") << 0;
    // Found by fuzzing: a stream that decoded 16 KiB at a time lost the
    // characters after a broken sequence on that edge, in files over 64 KiB.
    const QByteArray acrossTheEdge = QByteArray(16382, 'n') + "\xe2\x82Z";
    for (const int padding : {0, 70000}) {
        const QByteArray name = acrossTheEdge + QByteArray(padding, 'n');
        QTest::addRow("invalid UTF-8 across 16 KiB, %d-byte file: loaded, nothing lost",
                      int(launcher(name).size()))
                << MakeInput(file("a.launcher", launcher(name))) << systemText(name) << 0;
    }
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with an odd number of bytes: loaded") << MakeInput(
            file("a.launcher", utf16.encode(QString::fromLatin1(launcher("Wide"))) + 'x'))
                                                                << QStringLiteral("Wide") << 0;
    QTest::newRow("Windows-1252 byte in the mode line: skipped")
            << MakeInput(file("a.launcher", "Name\nCoop\xe9rative\n\n\n\nT\nmap01\n")) << skipped
            << 0;
    QTest::newRow("binary garbage (a renamed map file): skipped")
            << MakeInput(file("a.launcher", binaryGarbage())) << skipped << 0;
    const qint64 fourGiB = qint64(4) << 30;
    QTest::newRow("4 GiB sparse file without a line end: left out unread")
            << sparseFile("a.launcher", {}, fourGiB) << skipped << 0;
    QTest::newRow("4 GiB sparse file after a valid campaign: left out unread")
            << sparseFile("a.launcher", launcher("Huge"), fourGiB) << skipped << 0;
    QTest::newRow("8 MiB after a valid campaign: loaded")
            << sparseFile("a.launcher", launcher("Limit"), 8 << 20) << QStringLiteral("Limit") << 0;
    QTest::newRow("8 MiB and a byte after a valid campaign: left out unread")
            << sparseFile("a.launcher", launcher("Limit"), (8 << 20) + 1) << skipped << 0;
    QTest::newRow("100,000 map pairs: loaded") << MakeInput([](const GameFolder &game) {
        QByteArray text = "Marathon\ncooperative\nCreator\nhttps://example.org/\n\n";
        for (int i = 0; i < 100000; ++i)
            text += "Chapter " + QByteArray::number(i) + "\nm" + QByteArray::number(i) + '\n';
        game.writeMapsFile(QStringLiteral("a.launcher"), text);
        return std::shared_ptr<Entries>();
    }) << QStringLiteral("Marathon") << 100000;
    // Long lines span many of the reader's 64 KiB chunks; a line ending at a
    // chunk's edge must neither lose its end nor swallow the next line.
    for (const int length : {(1 << 20) - 1, 1 << 20, (1 << 20) + 1, 2 << 20}) {
        const QByteArray name(length, 'n');
        QTest::addRow("first line of %d characters: loaded", length)
                << MakeInput(file("a.launcher", launcher(name))) << QString::fromLatin1(name) << 0;
    }

    QTest::newRow("folder: skipped") << entries({"a.launcher/"}) << skipped << 0;

    QTest::newRow("non-ASCII file name: loaded") << MakeInput(
            file(QStringLiteral("Kampagne Über キャンペーン.launcher"), launcher("Über Campaign")))
                                                 << systemText("Über Campaign") << 0;
    QTest::newRow("file name of 255 bytes: loaded") << MakeInput(
            file(QString(255 - 9, u'a') + QStringLiteral(".launcher"), launcher("Long Name")))
                                                    << QStringLiteral("Long Name") << 0;
}

void RobustnessTest::badLauncherEntries()
{
    QFETCH(MakeInput, make);
    QFETCH(QString, loadedName);
    QFETCH(int, mapRows);

    GameFolder game;
    const std::shared_ptr<Entries> made = make(game);
    game.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    QElapsedTimer clock;
    clock.start();

    const StartedWindow started(game.path());
    QTreeWidget *tree = started.tree();
    clickAround(tree);

    QVERIFY2(withinBound(badEntryBound, clock.elapsed()),
             qPrintable(QString::number(clock.elapsed())));
    // Listed as no file, a FIFO is never opened.
    QCOMPARE(made ? made->fifoReaders() : 0, 0);
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(tree->topLevelItemCount(), 3);
    const QTreeWidgetItem *cooperative = tree->topLevelItem(0);
    QCOMPARE(campaignNames(tree->topLevelItem(1)), QString());
    QCOMPARE(campaignNames(tree->topLevelItem(2)), QStringLiteral("Control"));
    if (loadedName.isNull()) {
        QCOMPARE(cooperative->childCount(), 0);
        return;
    }
    QCOMPARE(cooperative->childCount(), 1);
    const QTreeWidgetItem *campaign = cooperative->child(0);
    QCOMPARE(campaign->text(0), loadedName);
    QCOMPARE(campaign->childCount(), mapRows);
    if (mapRows > 0) {
        QCOMPARE(campaign->child(0)->text(4), QStringLiteral("m0"));
        QCOMPARE(campaign->child(mapRows - 1)->text(4), QStringLiteral("m%1").arg(mapRows - 1));
    } else {
        QVERIFY(!campaign->text(4).isEmpty());
    }
}

void RobustnessTest::badPictures_data()
{
    QTest::addColumn<MakeInput>("make");
    QTest::addColumn<QString>("pictureName");
    // An invalid size when the picture must stay empty.
    QTest::addColumn<QSize>("shownSize");

    const QSize empty;
    const QSize full = pictureSize;
    const QByteArray png = pictureBytes(pictureSize, "png");
    const QByteArray jpeg = pictureBytes(pictureSize, "jpeg");

    QTest::newRow("zero-byte picture: empty")
            << MakeInput(file("p.jpg", {})) << QStringLiteral("p.jpg") << empty;
    QTest::newRow("truncated PNG: empty") << MakeInput(file("p.png", png.left(png.size() / 2)))
                                          << QStringLiteral("p.png") << empty;
    QTest::newRow("truncated JPEG: empty") << MakeInput(file("p.jpg", jpeg.left(jpeg.size() / 2)))
                                           << QStringLiteral("p.jpg") << empty;
    QTest::newRow("PNG named .jpg: shown")
            << MakeInput(file("p.jpg", png)) << QStringLiteral("p.jpg") << full;
    QTest::newRow("JPEG named .gif: shown")
            << MakeInput(file("p.gif", jpeg)) << QStringLiteral("p.gif") << full;
    QTest::newRow("text named .png: empty")
            << MakeInput(file("p.png", "not a picture\n")) << QStringLiteral("p.png") << empty;
    QTest::newRow("PNG claiming 20000 x 20000: empty")
            << MakeInput(file("p.png", hugePng())) << QStringLiteral("p.png") << empty;
    QTest::newRow("BMP claiming 20000 x 20000: empty")
            << MakeInput(file("p.bmp", hugeBmp())) << QStringLiteral("p.bmp") << empty;
    QTest::newRow("JPEG claiming 20000 x 20000: empty")
            << MakeInput(file("p.jpg", hugeJpeg())) << QStringLiteral("p.jpg") << empty;
    QTest::newRow("GIF claiming 20000 x 20000: empty")
            << MakeInput(file("p.gif", hugeGif())) << QStringLiteral("p.gif") << empty;
    QTest::newRow("TIFF claiming 20000 x 20000: empty")
            << MakeInput(file("p.tif", hugeTiff())) << QStringLiteral("p.tif") << empty;
    QTest::newRow("picture that is a folder: empty")
            << entries({"p.png/"}) << QStringLiteral("p.png") << empty;
    QTest::newRow("non-ASCII picture name: shown")
            << MakeInput(file(QStringLiteral("Bild über ピクチャ.png"), png))
            << QStringLiteral("Bild über ピクチャ.png") << full;
    QTest::newRow("picture name of 250 characters: shown")
            << MakeInput(file(QString(246, u'p') + QStringLiteral(".png"), png))
            << QString(246, u'p') + QStringLiteral(".png") << full;
    QTest::newRow("picture name of 5000 characters: empty")
            << entries({}) << QString(4996, u'p') + QStringLiteral(".png") << empty;
}

void RobustnessTest::badPictures()
{
    QFETCH(MakeInput, make);
    QFETCH(QString, pictureName);
    QFETCH(QSize, shownSize);

    GameFolder game;
    const std::shared_ptr<Entries> made = make(game);
    QByteArray text = launcher("Pictured", pictureName.toUtf8());
    // Read in the system's 8-bit encoding without a mark, the ANSI code page
    // on Windows, a non-ASCII name would be another: the mark says UTF-8.
    if (QString::fromLocal8Bit(text) != QString::fromUtf8(text))
        text.prepend("\xef\xbb\xbf");
    game.writeMapsFile(QStringLiteral("a.launcher"), text);
    QElapsedTimer clock;
    clock.start();

    const StartedWindow started(game.path());
    QCOMPARE(campaignNames(started.tree()->topLevelItem(0)), QStringLiteral("Pictured"));
    clickRow(started.tree(), started.tree()->topLevelItem(0)->child(0));

    QVERIFY2(withinBound(badEntryBound, clock.elapsed()),
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(made->fifoReaders(), 0);
    QCOMPARE(started.catcher().boxes().size(), 0);
    const auto *picture
            = started.window().findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
    QCOMPARE(picture->text(), QString());
    QCOMPARE(picture->pixmap().size(), shownSize.isValid() ? shownSize : QSize(0, 0));
    QVERIFY(started.window().findChild<QPushButton *>(QStringLiteral("LaunchButton"))->isEnabled());
}

QUORVANE_TEST_MAIN(RobustnessTest, nullptr)
