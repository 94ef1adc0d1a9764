// SPDX-License-Identifier: MIT
// The pictures of mission files' campaigns: where a row's picture is looked
// up (the campaign's own pack, then the game's own sources), how the panel
// shows it (fitted, centred), that it is read only when shown and once, and
// bad textures, materials and names, each giving the empty picture.
#include "coresupport.h"
#include "missionsupport.h"
#include "testsupport.h"
#include "vpkpack.h"
#include "vtfwriter.h"

#include "catalogue/posters.h"
#include "formats/vtf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A BGRA8888 texture of one colour, and a smaller mipmap of each colour of
// `mipmaps`.
QByteArray solidTexture(QSize size, QColor colour, const QList<QColor> &mipmaps = {})
{
    const auto solid = [](QSize sides, QColor fill) {
        QImage image(sides, QImage::Format_ARGB32);
        image.fill(fill);
        return vtfPixels(image, VtfFormat::BGRA8888);
    };
    VtfTexture texture;
    texture.width = quint16(size.width());
    texture.height = quint16(size.height());
    texture.format = VtfFormat::BGRA8888;
    texture.image = solid(size, colour);
    texture.mipCount = quint8(1 + mipmaps.size());
    for (int level = 1; level <= mipmaps.size(); ++level)
        texture.smallerMipmaps.append(solid(size / (1 << level), mipmaps.at(level - 1)));
    return vtfFileBytes(texture);
}

QByteArray material(const QByteArray &baseTexture)
{
    return "\"UnlitGeneric\"\n{\n\t\"$basetexture\" \"" + baseTexture + "\"\n}\n";
}

// A campaign whose poster is `poster`, its first coop chapter's image
// `firstImage`, its second chapter without one.
QByteArray posterMission(const QByteArray &poster, const QByteArray &firstImage)
{
    return "\"mission\"\n{\n\"Name\" \"Hill\" \"Version\" \"1\" \"Author\" \"Hill Crew\"\n"
           "\"DisplayTitle\" \"Poster Hill\"\n\"poster\" { \"posterImage\" \""
            + poster
            + "\" }\n"
              "\"modes\" { \"coop\" {\n"
              "\"1\" { \"Map\" \"ph_one\" \"DisplayName\" \"First\" \"Image\" \""
            + firstImage
            + "\" }\n"
              "\"2\" { \"Map\" \"ph_two\" \"DisplayName\" \"Second\" } } }\n}\n";
}

QImage shownPicture(const StartedWindow &window)
{
    const auto *label = window.window().findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
    return label->pixmap().toImage();
}

QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000;
}

// The add-on of posterMission with its pictures: the poster an 800 x 600
// red texture through a material, its mipmaps of 400 x 300 magenta and
// 200 x 150 black, coloured apart to tell which one is shown; the first
// chapter's a 100 x 50 blue one.
void writePosterAddon(const QString &game)
{
    QMap<QString, QByteArray> files
            = addonFiles(QStringLiteral("hill.txt"), posterMission("qv/hill", "qv/hill_one"));
    files.insert(QStringLiteral("materials/vgui/qv/hill.vmt"), material("vgui/qv/hill_poster"));
    files.insert(QStringLiteral("materials/vgui/qv/hill_poster.vtf"),
                 solidTexture({800, 600}, Qt::red, {Qt::magenta, Qt::black}));
    files.insert(QStringLiteral("materials/vgui/qv/hill_one.vtf"),
                 solidTexture({100, 50}, Qt::blue));
    writeAddon(game, QStringLiteral("hill.vpk"), files);
}

} // namespace

class PostersTest : public QObject
{
    Q_OBJECT

private slots:
    void posterAndChapterImages();
    void launcherPicturesUnchanged();
    void gameSourcesAfterThePack();
    void readOnlyWhenShownAndOnce();
    void badInput_data();
    void badInput();
    void demoPictures();
    void fitted_data();
    void fitted();
};

void PostersTest::posterAndChapterImages()
{
    GameFolder game;
    writePosterAddon(game.path());
    StartedWindow window(game.path());
    window.tree()->expandAll();

    // Larger than the label: scaled down to fit, proportions kept, from the
    // smallest mipmap still as large as that (400 x 300).
    window.click(QStringLiteral("Cooperative/Poster Hill"));
    QImage shown = shownPicture(window);
    QCOMPARE(shown.size(), QSize(375, 281));
    QCOMPARE(centre(shown), qRgb(255, 0, 255));
    const auto *label = window.window().findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);

    // A chapter with its own picture, smaller than the label: as it is.
    window.click(QStringLiteral("Cooperative/Poster Hill/First"));
    shown = shownPicture(window);
    QCOMPARE(shown.size(), QSize(100, 50));
    QCOMPARE(centre(shown), qRgb(0, 0, 255));

    // A key move to a chapter without one: the poster.
    window.tree()->setFocus();
    QTest::keyClick(window.tree(), Qt::Key_Down);
    QCOMPARE(window.tree()->currentItem()->text(0), QStringLiteral("Second"));
    shown = shownPicture(window);
    QCOMPARE(shown.size(), QSize(375, 281));
    QCOMPARE(centre(shown), qRgb(255, 0, 255));
    QVERIFY(window.catcher().boxes().isEmpty());
}

void PostersTest::launcherPicturesUnchanged()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("big.launcher"),
                       "Big Run\ncooperative\nB Crew\n\nbig.png\nB1\nbr_one\n");
    game.writeMapsFile(QStringLiteral("big.png"), pictureBytes({800, 600}));
    StartedWindow window(game.path());
    window.click(QStringLiteral("Cooperative/Big Run"));
    QCOMPARE(shownPicture(window).size(), QSize(800, 600));
}

// The poster is not in the add-on's pack: the game's own content gives it,
// from its pack or its loose files.
void PostersTest::gameSourcesAfterThePack()
{
    GameFolder game;
    const QString root = game.path();
    QMap<QString, QByteArray> files
            = addonFiles(QStringLiteral("hill.txt"), posterMission("qv/hill", "qv/hill_one"));
    writeAddon(root, QStringLiteral("hill.vpk"), files);
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
                 vpkPackBytes({{"materials/vgui/qv/hill.vtf", solidTexture({40, 30}, Qt::green), 16,
                                0}}),
                 true);
    writeFile(root + QStringLiteral("/left4dead/Materials/VGUI/qv/Hill_One.vtf"),
              solidTexture({20, 10}, Qt::yellow));
    StartedWindow window(root);
    window.tree()->expandAll();
    window.click(QStringLiteral("Cooperative/Poster Hill"));
    QCOMPARE(shownPicture(window).size(), QSize(40, 30));
    QCOMPARE(centre(shownPicture(window)), qRgb(0, 255, 0));
    // Loose files are matched with letter case ignored, as on Windows.
    window.click(QStringLiteral("Cooperative/Poster Hill/First"));
    QCOMPARE(shownPicture(window).size(), QSize(20, 10));
}

// The poster as a loose file: what it holds at the click is shown, and a
// picture shown again is not read again.
void PostersTest::readOnlyWhenShownAndOnce()
{
    GameFolder game;
    const QString root = game.path();
    writeAddon(root, QStringLiteral("hill.vpk"),
               addonFiles(QStringLiteral("hill.txt"), posterMission("qv/hill", "qv/hill_one")));
    const QString poster = root + QStringLiteral("/left4dead/materials/vgui/qv/hill.vtf");
    writeFile(poster, solidTexture({40, 30}, Qt::red));
    StartedWindow window(root);
    window.tree()->expandAll();

    writeFile(poster, solidTexture({40, 30}, Qt::blue));
    window.click(QStringLiteral("Cooperative/Poster Hill"));
    QCOMPARE(centre(shownPicture(window)), qRgb(0, 0, 255));

    QVERIFY(QFile::remove(poster));
    window.click(QStringLiteral("Cooperative"));
    window.click(QStringLiteral("Cooperative/Poster Hill"));
    QCOMPARE(centre(shownPicture(window)), qRgb(0, 0, 255));
    // The second chapter falls back to the same poster, already shown.
    window.click(QStringLiteral("Cooperative/Poster Hill/Second"));
    QCOMPARE(centre(shownPicture(window)), qRgb(0, 0, 255));
}

using MakeContent = std::function<void(const QString &contentFolder)>;
Q_DECLARE_METATYPE(MakeContent)

void PostersTest::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeContent>("make");
    QTest::addColumn<QString>("error"); // a part of the error given

    const QByteArray good = solidTexture({8, 8}, Qt::red);
    const auto texture = [](const QByteArray &bytes) {
        return MakeContent([bytes](const QString &folder) {
            writeFile(folder + QStringLiteral("/materials/vgui/bad.vtf"), bytes);
        });
    };
    const auto patched = [&good](int at, QByteArray bytes) {
        QByteArray file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(value >> (8 * i));
        return bytes;
    };
    const auto le16 = [](quint16 value) {
        QByteArray bytes(2, char(value));
        bytes[1] = char(value >> 8);
        return bytes;
    };
    const QString bad = QStringLiteral("bad");

    QTest::newRow("empty") << bad << texture({}) << QStringLiteral("empty");
    QTest::newRow("cut in the header")
            << bad << texture(good.left(40)) << QStringLiteral("header is cut");
    QTest::newRow("cut in the resource directory")
            << bad << texture(good.left(84)) << QStringLiteral("points past the end");
    QTest::newRow("cut in the image")
            << bad << texture(good.left(good.size() - 1)) << QStringLiteral("runs past the end");
    QTest::newRow("header size past the end")
            << bad << texture(patched(12, le32(1 << 30))) << QStringLiteral("header size");
    QTest::newRow("resource offset past the end")
            << bad << texture(patched(80 + 8 + 4, le32(1 << 30)))
            << QStringLiteral("resource's offset");
    QTest::newRow("mipmaps past the end") << bad << texture(patched(56, QByteArray(1, char(13))))
                                          << QStringLiteral("mipmap count");
    QTest::newRow("width 0") << bad << texture(patched(16, le16(0))) << QStringLiteral("width 0");
    QTest::newRow("width 8192") << bad << texture(patched(16, le16(8192)))
                                << QStringLiteral("width 8192");
    QTest::newRow("frames and slices that overflow")
            << bad << texture(patched(63, le16(0xffff)).replace(24, 2, le16(0xffff)))
            << QStringLiteral("past the end");
    QTest::newRow("unknown format")
            << bad << texture(patched(52, le32(99))) << QStringLiteral("format 99");

    const auto vmt = [](const QByteArray &text) {
        return MakeContent([text](const QString &folder) {
            writeFile(folder + QStringLiteral("/materials/vgui/bad.vmt"), text);
        });
    };
    QTest::newRow("a material naming itself")
            << bad << vmt(material("vgui/bad.vmt")) << QStringLiteral("missing");
    QTest::newRow("a material naming a missing texture")
            << bad << vmt(material("vgui/none")) << QStringLiteral("missing");
    QTest::newRow("a material nesting a material") << bad << MakeContent([](const QString &folder) {
        writeFile(folder + QStringLiteral("/materials/vgui/bad.vmt"),
                  "\"patch\" { \"include\" \"materials/vgui/mid.vmt\" }");
        writeFile(folder + QStringLiteral("/materials/vgui/mid.vmt"),
                  "\"patch\" { \"include\" \"materials/vgui/last.vmt\" }");
        writeFile(folder + QStringLiteral("/materials/vgui/last.vmt"), material("vgui/good"));
        writeFile(folder + QStringLiteral("/materials/vgui/good.vtf"),
                  solidTexture({8, 8}, Qt::red));
    }) << QStringLiteral("another Patch");
    QTest::newRow("a material over 1 MiB")
            << bad << vmt(material("vgui/good") + QByteArray(materialSizeLimit, ' '))
            << QStringLiteral("more than");

    const MakeContent outside = [](const QString &folder) {
        writeFile(folder + QStringLiteral("/../secret.vtf"), solidTexture({8, 8}, Qt::red));
        writeFile(folder + QStringLiteral("/materials/secret.vtf"), solidTexture({8, 8}, Qt::red));
    };
    QTest::newRow("..") << QStringLiteral("../../../secret") << outside
                        << QStringLiteral("may not be looked up");
    QTest::newRow("a backslash climb") << QStringLiteral("..\\..\\secret") << outside
                                       << QStringLiteral("may not be looked up");
    QTest::newRow("rooted") << QStringLiteral("/materials/secret") << outside
                            << QStringLiteral("may not be looked up");
    QTest::newRow("a drive letter")
            << QStringLiteral("C:/secret") << outside << QStringLiteral("may not be looked up");
#ifdef Q_OS_UNIX
    QTest::newRow("4 GiB, sparse") << bad << MakeContent([](const QString &folder) {
        const QString path = folder + QStringLiteral("/materials/vgui/bad.vtf");
        writeFile(path, {});
        QFile file(path);
        if (!file.resize(qint64(4) << 30))
            qFatal("cannot grow %s", qPrintable(path));
    }) << QStringLiteral("signature");
    QTest::newRow("a FIFO") << bad << MakeContent([](const QString &folder) {
        writeFile(folder + QStringLiteral("/materials/vgui/keep"), {});
        const QByteArray path
                = QFile::encodeName(folder + QStringLiteral("/materials/vgui/bad.vtf"));
        if (mkfifo(path.constData(), 0600) != 0)
            qFatal("cannot make %s", path.constData());
    }) << QStringLiteral("not found");
#endif
}

// Each as a loose file of the game and inside an add-on's pack.
void PostersTest::badInput()
{
    QFETCH(QString, name);
    QFETCH(MakeContent, make);
    QFETCH(QString, error);
    TemporaryFolder game;
    const QString content = game.path() + QStringLiteral("/left4dead");
    QVERIFY(QDir().mkpath(content));
    make(content);

    QElapsedTimer time;
    time.start();
    MenuPicture picture = readMenuPicture(name, {{PictureSource::Folder, content}});
    QVERIFY(picture.image.isNull());
    QVERIFY(!picture.error.isEmpty());
    QVERIFY2(picture.error.contains(error), qPrintable(picture.error));
    // Neither the sparse file nor a FIFO is read through: 5 s is far beyond
    // the few milliseconds a refusal takes.
    QVERIFY(time.elapsed() < 5000);

    // The same files in a pack, as far as a pack holds them.
    if (QTest::currentDataTag() == QByteArrayView("4 GiB, sparse")
        || QTest::currentDataTag() == QByteArrayView("a FIFO"))
        return;
    const QMap<QString, QByteArray> files = folderFiles(content);
    if (files.isEmpty())
        return;
    const QString pack = writeAddon(game.path(), QStringLiteral("bad.vpk"), files);
    picture = readMenuPicture(name, {{PictureSource::Pack, pack}});
    QVERIFY(picture.image.isNull());
    QVERIFY2(picture.error.contains(error), qPrintable(picture.error));
}

// The demo add-on's textures hold the pictures they were made from: the
// BGRA8888 ones exactly, the DXT1 ones within what DXT1 loses, four colours
// of 5 and 6 bits a 4 x 4 block, at the sharp outlines of the titles (the
// largest difference seen: 41 of 255).
void PostersTest::demoPictures()
{
    const QString pack = QStringLiteral(QUORVANE_DEMO "/left4dead/addons/frostline_depot.vpk");
    const QString pictures = QStringLiteral(QUORVANE_DEMO "/picture-sources/frostline/");
    const QList<PictureSource> sources {{PictureSource::Pack, pack}};
    const struct
    {
        const char *name;
        const char *picture;
        int tolerance;
    } textures[] = {{"LoadingScreen_FrostlineDepot", "poster.png", 64},
                    {"maps/fd_yard", "fd_yard.png", 64},
                    {"maps/fd_signalbox", "fd_signalbox.png", 0},
                    {"maps/fd_platform", "fd_platform.png", 0}};
    for (const auto &texture : textures) {
        const MenuPicture read = readMenuPicture(QLatin1String(texture.name), sources);
        const QImage drawn = QImage(pictures + QLatin1String(texture.picture))
                                     .convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!read.image.isNull(), qPrintable(read.error));
        const QImage image = read.image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), drawn.size());
        int largest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                                    std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(
                largest <= texture.tolerance,
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(texture.name)).arg(largest)));
    }
}

void PostersTest::fitted_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("smaller") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("the label's size") << QSize(375, 500) << QSize(375, 500);
    QTest::newRow("wider") << QSize(800, 400) << QSize(375, 187);
    QTest::newRow("taller") << QSize(100, 1000) << QSize(50, 500);
    QTest::newRow("4096 square, halved first") << QSize(4096, 4096) << QSize(375, 375);
    QTest::newRow("odd sides, halved first") << QSize(1501, 3001) << QSize(250, 500);
}

// Its left half opaque red, its right half transparent blue: fitted, the
// sides are as large as the label allows, proportions kept, and no blue
// bleeds into the red where the halves meet.
void PostersTest::fitted()
{
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 0));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    const QImage fitted = fittedPicture(image, {375, 500}).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(fitted.size(), shown);
    for (int x = 0; x < fitted.width(); ++x) {
        const QRgb pixel = fitted.pixel(x, fitted.height() / 2);
        if (qAlpha(pixel) > 8)
            QVERIFY2(qRed(pixel) >= 240 && qBlue(pixel) <= 15,
                     qPrintable(QStringLiteral("x %1: %2").arg(x).arg(pixel, 8, 16)));
    }
    QCOMPARE(qAlpha(fitted.pixel(0, 0)), 255);
    QCOMPARE(qAlpha(fitted.pixel(fitted.width() - 1, 0)), 0);
}

QUORVANE_TEST_MAIN(PostersTest, nullptr)
#include "tst_posters.moc"
