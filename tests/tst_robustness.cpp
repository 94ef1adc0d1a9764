// Bad input from the game folder: launcher entries and pictures that are
// broken, huge, binary, special files or oddly named. None may crash, hang or
// take long, and the folder is never written.
#include "testsupport.h"
#include "widget.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using MakeInput = std::function<void(const GameFolder &)>;
Q_DECLARE_METATYPE(MakeInput)

namespace {

// An input that is one file of the maps folder.
MakeInput file(const QString &name, const QByteArray &bytes)
{
    return [name, bytes](const GameFolder &game) { game.writeMapsFile(name, bytes); };
}

// Sanitizers slow the program down several times; the bound stays honest.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 timeBoundMs = 20000;
#else
constexpr qint64 timeBoundMs = 5000;
#endif

// Read after every bad entry: loading goes on past it.
const QByteArray controlLauncher = "Control\nsurvival\n\n\n\nOnly\ncontrol01\n";

QByteArray launcher(const QByteArray &name, const QByteArray &picture = {})
{
    return name + "\ncooperative\nCreator\nhttps://example.org/\n" + picture + "\nTitle\nmap01\n";
}

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

void makeFifo(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0644) != 0)
        qFatal("cannot make FIFO %s", qPrintable(path));
}

// The size of every picture these tests write.
const QSize pictureSize(40, 30);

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

QString campaignNames(const QTreeWidgetItem *mode)
{
    QStringList names;
    for (int i = 0; i < mode->childCount(); ++i)
        names.append(mode->child(i)->text(0));
    return names.join(u'|');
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

// Every entry below `root`, the root included, a line each: its kind,
// permissions, size and modification time, and a file's SHA-256 or a link's
// target. Reading changes none of these; any write changes some.
QStringList folderState(const QString &root)
{
    QStringList paths {root};
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    QStringList state;
    for (const QString &path : paths) {
        struct stat status
        { };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            qFatal("cannot stat %s", qPrintable(path));
        QString content;
        if (S_ISREG(status.st_mode)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            content = QString::fromLatin1(hash.result().toHex());
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length
                    = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            content = QStringLiteral("-> ") + QFile::decodeName(QByteArray(target, int(length)));
        }
        state.append(QStringLiteral("%1 mode=%2 size=%3 mtime=%4.%5 %6")
                             .arg(path.mid(root.size()))
                             .arg(status.st_mode, 0, 8)
                             .arg(status.st_size)
                             .arg(status.st_mtim.tv_sec)
                             .arg(status.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'))
                             .arg(content));
    }
    state.sort();
    return state;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = to + entry.filePath().mid(from.size());
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            qFatal("cannot copy %s", qPrintable(entry.filePath()));
    }
}

// Whether user nobody may enter every folder on the way to `path`.
bool reachableByOthers(const QString &path)
{
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isRoot();
         folder = QFileInfo(folder.absolutePath())) {
        if (!folder.permission(QFileDevice::ExeOther))
            return false;
    }
    return true;
}

// The child's side: what it sees of the catalogue, or a user's whole visit
// that ends with a launch.
int childAction(const QString &mode, Widget &window)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    if (mode == u"list") {
        std::printf("uid: %u\nlocked readable: %d\n", unsigned(::geteuid()),
                    int(QFileInfo(QStringLiteral("left4dead/maps/locked.launcher")).isReadable()));
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            for (int c = 0; c < tree->topLevelItem(m)->childCount(); ++c)
                std::printf("campaign: %s/%s\n", qPrintable(tree->topLevelItem(m)->text(0)),
                            qPrintable(tree->topLevelItem(m)->child(c)->text(0)));
        }
        return 0;
    }
    // Every row, then a map row of a campaign with several, and Launch.
    QTreeWidgetItem *launchRow = nullptr;
    for (QTreeWidgetItemIterator row(tree); *row; ++row) {
        clickRow(tree, *row);
        if (!launchRow && (*row)->parent() && (*row)->parent()->parent())
            launchRow = *row;
    }
    if (!launchRow)
        return 2;
    clickRow(tree, launchRow);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")),
                      Qt::LeftButton);
    return 3;
}

} // namespace

class RobustnessTest : public QObject
{
    Q_OBJECT

private slots:
    void badLauncherEntries_data();
    void badLauncherEntries();
    void badPictures_data();
    void badPictures();
    void unreadableLauncherFile();
    void leavesTheGameFolderAsItWas();
};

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
            << QString::fromUtf8("Bad \xff\xfe\xc3 bytes") << 0;
    QTest::newRow("Windows-1252 bytes: loaded with replacement characters")
            << MakeInput(file("a.launcher", launcher("Caf\xe9 \x93Noir\x94")))
            << QString::fromUtf8("Caf\xe9 \x93Noir\x94") << 0;
    // Found by fuzzing: the stream that reads large files decodes 16 KiB at a
    // time and lost the character after a broken sequence on that edge.
    const QByteArray acrossTheEdge = QByteArray(16382, 'n') + "\xe2\x82Z";
    QTest::newRow("invalid UTF-8 across 16 KiB: loaded, nothing lost")
            << MakeInput(file("a.launcher", launcher(acrossTheEdge)))
            << QString::fromUtf8(acrossTheEdge) << 0;
    QTest::newRow("Windows-1252 byte in the mode line: skipped")
            << MakeInput(file("a.launcher", "Name\nCoop\xe9rative\n\n\n\nT\nmap01\n")) << skipped
            << 0;
    QTest::newRow("binary garbage (a renamed map file): skipped")
            << MakeInput(file("a.launcher", binaryGarbage())) << skipped << 0;
    QTest::newRow("100 MB first line: skipped") << MakeInput([](const GameFolder &game) {
        QFile big(QDir(game.mapsPath()).filePath(QStringLiteral("a.launcher")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            QCOMPARE(big.write(chunk), chunk.size());
    }) << skipped << 0;
    QTest::newRow("100,000 map pairs: loaded") << MakeInput([](const GameFolder &game) {
        QByteArray text = "Marathon\ncooperative\nCreator\nhttps://example.org/\n\n";
        for (int i = 0; i < 100000; ++i)
            text += "Chapter " + QByteArray::number(i) + "\nm" + QByteArray::number(i) + '\n';
        game.writeMapsFile(QStringLiteral("a.launcher"), text);
    }) << QStringLiteral("Marathon") << 100000;
    // Long lines are read in slices of 2^20 characters; a line ending at a
    // slice's edge must neither lose its end nor swallow the next line.
    for (const int length : {(1 << 20) - 1, 1 << 20, (1 << 20) + 1, 2 << 20}) {
        const QByteArray name(length, 'n');
        QTest::addRow("first line of %d characters: loaded", length)
                << MakeInput(file("a.launcher", launcher(name))) << QString::fromLatin1(name) << 0;
    }

    QTest::newRow("folder: skipped") << MakeInput([](const GameFolder &game) {
        QVERIFY(QDir(game.mapsPath()).mkdir(QStringLiteral("a.launcher")));
    }) << skipped << 0;
    QTest::newRow("FIFO: skipped without blocking") << MakeInput([](const GameFolder &game) {
        makeFifo(QDir(game.mapsPath()).filePath(QStringLiteral("a.launcher")));
    }) << skipped << 0;
    QTest::newRow("symbolic-link loop: skipped") << MakeInput([](const GameFolder &game) {
        const QDir maps(game.mapsPath());
        makeLink(maps.filePath(QStringLiteral("b.launcher")),
                 maps.filePath(QStringLiteral("a.launcher")));
        makeLink(maps.filePath(QStringLiteral("a.launcher")),
                 maps.filePath(QStringLiteral("b.launcher")));
    }) << skipped << 0;
    QTest::newRow("dangling link: skipped") << MakeInput([](const GameFolder &game) {
        makeLink(QStringLiteral("missing.txt"),
                 QDir(game.mapsPath()).filePath(QStringLiteral("a.launcher")));
    }) << skipped << 0;
    QTest::newRow("link to a device that never ends: skipped")
            << MakeInput([](const GameFolder &game) {
                   makeLink(QStringLiteral("/dev/zero"),
                            QDir(game.mapsPath()).filePath(QStringLiteral("a.launcher")));
               })
            << skipped << 0;
    QTest::newRow("link to a launcher file: loaded") << MakeInput([](const GameFolder &game) {
        game.writeMapsFile(QStringLiteral("real.txt"), launcher("Linked"));
        makeLink(QStringLiteral("real.txt"),
                 QDir(game.mapsPath()).filePath(QStringLiteral("a.launcher")));
    }) << QStringLiteral("Linked") << 0;

    QTest::newRow("non-ASCII file name: loaded") << MakeInput(
            file(QStringLiteral("Kampagne Über キャンペーン.launcher"), launcher("Über Campaign")))
                                                 << QStringLiteral("Über Campaign") << 0;
    QTest::newRow("file name of 255 bytes: loaded") << MakeInput(
            file(QString(255 - 9, u'a') + QStringLiteral(".launcher"), launcher("Long Name")))
                                                    << QStringLiteral("Long Name") << 0;
    QTest::newRow("file name with a line break: loaded")
            << MakeInput(file(QStringLiteral("line\nbreak.launcher"), launcher("Broken Name")))
            << QStringLiteral("Broken Name") << 0;
}

void RobustnessTest::badLauncherEntries()
{
    QFETCH(MakeInput, make);
    QFETCH(QString, loadedName);
    QFETCH(int, mapRows);

    GameFolder game;
    make(game);
    if (QTest::currentTestFailed())
        return;
    game.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    const WorkingFolder here(game.path());
    const BoxCatcher catcher;
    QElapsedTimer clock;
    clock.start();

    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    clickAround(tree);

    QVERIFY2(clock.elapsed() < timeBoundMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(catcher.boxes().size(), 0);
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
    QTest::newRow("picture that is a folder: empty") << MakeInput([](const GameFolder &game) {
        QVERIFY(QDir(game.mapsPath()).mkdir(QStringLiteral("p.png")));
    }) << QStringLiteral("p.png") << empty;
    QTest::newRow("picture that is a FIFO: empty without blocking")
            << MakeInput([](const GameFolder &game) {
                   makeFifo(QDir(game.mapsPath()).filePath(QStringLiteral("p.png")));
               })
            << QStringLiteral("p.png") << empty;
    QTest::newRow("non-ASCII picture name: shown")
            << MakeInput(file(QStringLiteral("Bild über ピクチャ.png"), png))
            << QStringLiteral("Bild über ピクチャ.png") << full;
    QTest::newRow("picture name of 250 characters: shown")
            << MakeInput(file(QString(246, u'p') + QStringLiteral(".png"), png))
            << QString(246, u'p') + QStringLiteral(".png") << full;
    QTest::newRow("picture name of 5000 characters: empty")
            << MakeInput([](const GameFolder &) {}) << QString(4996, u'p') + QStringLiteral(".png")
            << empty;
}

void RobustnessTest::badPictures()
{
    QFETCH(MakeInput, make);
    QFETCH(QString, pictureName);
    QFETCH(QSize, shownSize);

    GameFolder game;
    make(game);
    if (QTest::currentTestFailed())
        return;
    game.writeMapsFile(QStringLiteral("a.launcher"), launcher("Pictured", pictureName.toUtf8()));
    const WorkingFolder here(game.path());
    const BoxCatcher catcher;
    QElapsedTimer clock;
    clock.start();

    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    QCOMPARE(campaignNames(tree->topLevelItem(0)), QStringLiteral("Pictured"));
    clickRow(tree, tree->topLevelItem(0)->child(0));

    QVERIFY2(clock.elapsed() < timeBoundMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(catcher.boxes().size(), 0);
    const auto *picture = window.findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
    QCOMPARE(picture->text(), QString());
    QCOMPARE(picture->pixmap().size(), shownSize.isValid() ? shownSize : QSize(0, 0));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("LaunchButton"))->isEnabled());
}

void RobustnessTest::unreadableLauncherFile()
{
    GameFolder game;
    const QString locked
            = game.writeMapsFile(QStringLiteral("locked.launcher"), launcher("Locked"));
    game.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    QVERIFY(QFile::setPermissions(locked, {}));

    // Root may read any file, so then the child runs as nobody, who must be
    // able to reach the test program and the game folder.
    ChildUser user = ChildUser::Same;
    if (::geteuid() == 0) {
        if (!reachableByOthers(QCoreApplication::applicationFilePath()))
            QSKIP("the test program lies in a folder that user nobody cannot enter");
        QVERIFY(QFile::setPermissions(game.path(),
                                      QFile::permissions(game.path()) | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
        user = ChildUser::Nobody;
    }
    const ChildRun run = runChild(QStringLiteral("list"), game.path(),
                                  environmentWithHome(game.path()), 30000, user);
    QVERIFY2(run.finished && !run.crashed, run.errors.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.value(0), QStringLiteral("constructed"));
    QCOMPARE(run.lines.value(1), QStringLiteral("shown"));
    QVERIFY(run.lines.value(2) != QStringLiteral("uid: 0"));
    QCOMPARE(run.lines.mid(3),
             QStringList({QStringLiteral("locked readable: 0"),
                          QStringLiteral("campaign: Survival/Control")}));
}

void RobustnessTest::leavesTheGameFolderAsItWas()
{
    GameFolder game;
    copyFolder(QFileInfo(stubGamePath()).absolutePath() + QStringLiteral("/left4dead/maps"),
               game.mapsPath());
    QVERIFY(QDir(game.mapsPath()).mkdir(QStringLiteral("folder.launcher")));
    makeLink(QStringLiteral("missing.launcher"),
             QDir(game.mapsPath()).filePath(QStringLiteral("dangling.launcher")));
    // The game in this folder hands over to a stub elsewhere, which keeps
    // its record there: the game folder itself must not change at all.
    const GameFolder recorder;
    game.writeGame(
            "#!/bin/sh\nexec '"
            + QFile::encodeName(QDir(recorder.path()).filePath(QStringLiteral("left4dead.exe")))
            + "' \"$@\"\n");
    const QStringList before = folderState(game.path());

    const ChildRun run = runChild(QStringLiteral("visit"), game.path());
    QVERIFY2(run.finished && !run.crashed, run.errors.constData());
    QCOMPARE(run.exitCode, 0);
    const std::optional<QStringList> record = recorder.waitForRecord();
    QVERIFY(record);
    QVERIFY(record->contains(QStringLiteral("+map")));
    QCOMPARE(folderState(game.path()), before);
}

QUORVANE_TEST_MAIN(RobustnessTest, childAction)
#include "tst_robustness.moc"
