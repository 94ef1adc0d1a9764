// SPDX-License-Identifier: MIT
#include "tst_vpk.h"

#include "coresupport.h"
#include "formats/vpk.h"
#include "vpkpack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

constexpr qint64 anyLength = qint64(1) << 40;

// Windows of a tree's reading smaller than any string or entry, and than
// an entry's fields.
constexpr qsizetype smallWindows[] = {1, 5, 17};

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The header of a pack.
QByteArray header(quint32 version, quint32 treeSize)
{
    QByteArray bytes = le32(0x55AA1234) + le32(version) + le32(treeSize);
    if (version == 2)
        bytes += le32(0) + le32(0) + le32(0) + le32(0);
    return bytes;
}

// An entry's fields as the tree holds them.
QByteArray fields(quint16 preload, quint16 archive, quint32 offset, quint32 length,
                  quint16 terminator = 0xFFFF)
{
    return le32(0) + le16(preload) + le16(archive) + le32(offset) + le32(length) + le16(terminator);
}

// A pack file of `tree` bytes, the header saying so.
QByteArray packOfTree(const QByteArray &tree, quint32 version = 1)
{
    return header(version, quint32(tree.size())) + tree;
}

void setLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Where the fields of the entry named `name` begin, an entry after the
// first of its folder: after the terminator before it.
qsizetype fieldsOfLater(const QByteArray &pack, const QByteArray &name)
{
    const QByteArray marker = QByteArray("\xFF\xFF", 2) + name + '\0';
    const qsizetype at = pack.indexOf(marker);
    if (at < 0)
        qFatal("no entry %s after another", name.constData());
    return at + marker.size();
}

QList<VpkPackFile> filesOf(const QMap<QString, QByteArray> &map)
{
    QList<VpkPackFile> files;
    for (auto file = map.cbegin(); file != map.cend(); ++file)
        files.append({file.key(), file.value()});
    return files;
}

// `count` bytes of a pattern that `seed` shifts.
QByteArray bytesFrom(int count, int seed)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 7 + seed * 13) & 0xFF);
    return bytes;
}

// A pack with preload bytes and data after the tree.
QList<VpkPackFile> mixedFiles()
{
    return {{"missions/ridge.txt", "\"mission\" { \"Name\" \"Ridge\" }", 9},
            {"maps/ridge01.bsp", bytesFrom(300, 1)},
            {"resource/ridge.res", "", 0}};
}

// Whether reading `path` through windows so small that every string and
// entry of its tree crosses one gives `reading`, its reading through the
// usual window.
bool sameThroughSmallWindows(const QString &path, const VpkReadResult &reading,
                             const QStringList &folders = {})
{
    return std::all_of(std::begin(smallWindows), std::end(smallWindows), [&](qsizetype window) {
        return readVpkDirectory(path, folders, window) == reading;
    });
}

} // namespace

QMap<QString, QByteArray> expectedContents(const QList<VpkPackFile> &files)
{
    QMap<QString, QByteArray> contents;
    for (const VpkPackFile &file : files) {
        if (!contents.contains(file.path))
            contents.insert(file.path, file.bytes);
    }
    return contents;
}

QMap<QString, QByteArray> readContents(const QString &path, QString &error)
{
    QMap<QString, QByteArray> contents;
    const VpkReadResult reading = readVpkDirectory(path);
    if (!reading.ok()) {
        error = reading.error.reason;
        return contents;
    }
    for (const VpkEntry &entry : reading.directory.entries) {
        const VpkFileResult file = readVpkFile(path, reading.directory, entry, anyLength);
        if (!file.ok())
            error += file.error.reason + u'\n';
        contents.insert(entry.path, file.bytes);
    }
    return contents;
}

void VpkTest::addGoodPacks()
{
    QTest::addColumn<QList<VpkPackFile>>("files");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("dirName");

    const QMap<QString, QByteArray> few = {{"missions/ridge.txt", "\"mission\" {}\n"},
                                           {"maps/ridge01.bsp", bytesFrom(200, 1)},
                                           {"maps/ridge02.bsp", bytesFrom(150, 2)},
                                           {"materials/vgui/poster.vtf", bytesFrom(64, 3)}};
    QTest::newRow("version 1, one file") << filesOf({{"missions/a.txt", "hello"}}) << 1 << false;
    QTest::newRow("version 2, one file") << filesOf({{"missions/a.txt", "hello"}}) << 2 << false;
    QTest::newRow("version 1, folders and extensions") << filesOf(few) << 1 << false;
    QTest::newRow("version 2, folders and extensions") << filesOf(few) << 2 << false;
    QTest::newRow("no files") << QList<VpkPackFile>() << 1 << false;
    QTest::newRow("root folder, no extension") << filesOf({{"addoninfo.txt", "\"AddonInfo\" {}"},
                                                           {"readme", "no extension"},
                                                           {"maps/notes", "in a folder"}})
                                               << 1 << false;
    QTest::newRow("preload only") << QList<VpkPackFile>(
            {{"missions/a.txt", "all of it in the tree", 21}})
                                  << 1 << false;
    QTest::newRow("preload and data")
            << QList<VpkPackFile>({{"missions/a.txt", bytesFrom(100, 4), 10}}) << 2 << false;
    QTest::newRow("empty files") << filesOf({{"missions/empty.txt", ""}, {"maps/empty.bsp", ""}})
                                 << 1 << false;
    QTest::newRow("every byte value")
            << filesOf({{"maps/bytes.bsp", bytesFrom(256, 0)}}) << 1 << false;
    QTest::newRow("spaces, dots and UTF-8 in names")
            << filesOf({{"missions/my campaign.txt", "1"},
                        {"maps/a.b.c.bsp", "2"},
                        {"materials/café/poster.vtf", "3"}})
            << 1 << false;
    QTest::newRow("_dir file holding its own data")
            << QList<VpkPackFile>(mixedFiles()) << 1 << true;

    for (const int version : {1, 2}) {
        const QList<VpkPackFile> archived
                = {{"missions/ridge.txt", "\"mission\" { \"Name\" \"Ridge\" }", 0, 0},
                   {"maps/ridge01.bsp", bytesFrom(300, 1), 0, 0},
                   {"maps/ridge02.bsp", bytesFrom(200, 2), 16, 1},
                   {"maps/ridge03.bsp", bytesFrom(50, 3), 0, 1},
                   {"materials/ridge.vmt", "\"LightmappedGeneric\" {}", 23, 1},
                   {"resource/ridge.res", bytesFrom(40, 5)}};
        QTest::addRow("version %d, _dir with _000 and _001 archives", version)
                << archived << version << true;
    }

    QList<VpkPackFile> many;
    const QStringList extensions = {"txt", "bsp", "vmt", "vtf"};
    for (int i = 0; i < 500; ++i)
        many.append({QStringLiteral("folder%1/file%2.%3")
                             .arg(i % 25)
                             .arg(i)
                             .arg(extensions.at(i % extensions.size())),
                     bytesFrom(i % 37, i), i % 5 == 0 ? (i % 37) / 2 : 0});
    QTest::newRow("500 files") << many << 1 << false;

    // A tree of several windows, with a preload as large as its 16 bits
    // allow and a name longer than a window.
    QList<VpkPackFile> wide;
    for (int i = 0; i < 60; ++i)
        wide.append({QStringLiteral("materials/wide_%1/texture_%2.vmt").arg(i % 7).arg(i),
                     bytesFrom(1600, i), 1500 + i});
    wide.append({"maps/largest.bsp", bytesFrom(70000, 1), 65535});
    wide.append({QStringLiteral("maps/%1.bsp").arg(QString(vpkTreeWindow + 100, u'n')), "long", 2});
    QTest::newRow("tree wider than a window") << wide << 2 << false;
}

void VpkTest::readsGoodPacks_data()
{
    addGoodPacks();
}

void VpkTest::readsGoodPacks()
{
    QFETCH(QList<VpkPackFile>, files);
    QFETCH(int, version);
    QFETCH(bool, dirName);
    const QTemporaryDir dir;
    const VpkPackBytes pack = vpkPackBytes(files, version);
    const QString path = writeVpkPack(dir.path(), QStringLiteral("pak01"), pack, dirName);

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    // A larger tree crosses the usual window's ends anyway, and would take
    // seconds under Wine a few bytes at a time.
    if (pack.directory.size() <= 4096)
        QVERIFY(sameThroughSmallWindows(path, reading));
    const VpkDirectory &directory = reading.directory;
    QCOMPARE(directory.version, version);
    const qint64 headerSize = version == 1 ? 12 : 28;
    QCOMPARE(directory.dataStart,
             headerSize + qFromLittleEndian<quint32>(pack.directory.constData() + 8));
    QCOMPARE(directory.unsafeNames, 0);
    QCOMPARE(directory.repeatedNames, 0);
    QString error;
    QCOMPARE(readContents(path, error), expectedContents(files));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const VpkPackFile &file : files) {
        const VpkEntry *entry = findVpkEntry(directory, file.path);
        QVERIFY2(entry, qPrintable(file.path));
        QCOMPARE(entry->path, file.path);
        QCOMPARE(entry->crc, crc32Of(file.bytes));
        QCOMPARE(entry->preload, file.bytes.first(file.preload));
        QCOMPARE(entry->archiveIndex, file.archive < 0 ? vpkOwnData : quint16(file.archive));
        QCOMPARE(entry->length, quint32(file.bytes.size() - file.preload));
        const VpkFileResult read = readVpkFile(path, directory, *entry, file.bytes.size());
        QVERIFY2(read.ok(), qPrintable(read.error.reason));
        QCOMPARE(read.bytes, file.bytes);
    }

    // The same from a pack kept open.
    VpkPack open(path);
    QVERIFY(open.reading() == reading);
    for (const VpkEntry &entry : open.reading().directory.entries) {
        const VpkFileResult read = open.readFile(entry, anyLength);
        QVERIFY2(read.ok(), qPrintable(read.error.reason));
        QCOMPARE(read.bytes, readVpkFile(path, directory, entry, anyLength).bytes);
    }
}

void VpkTest::rejectsBadPacks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<VpkFault>("fault");
    QTest::addColumn<qint64>("offset");

    const QByteArray good = vpkPack({{"missions/a.txt", "hello"}});
    const QByteArray names = QByteArray("txt\0missions\0a\0", 15);
    QTest::newRow("empty") << QByteArray() << VpkFault::NotPack << qint64(0);
    QTest::newRow("not a pack") << QByteArray("\"mission\" {}\n") << VpkFault::NotPack << qint64(0);
    QTest::newRow("three bytes of the signature")
            << good.first(3) << VpkFault::NotPack << qint64(0);
    QTest::newRow("the signature in the wrong byte order")
            << QByteArray("\x55\xAA\x12\x34", 4) + good.sliced(4) << VpkFault::NotPack << qint64(0);
    for (const quint32 version : {0u, 3u, 0x01000000u})
        QTest::addRow("version %u", version) << le32(0x55AA1234) + le32(version) + good.sliced(8)
                                             << VpkFault::UnknownVersion << qint64(4);
    QTest::newRow("version 2 header cut off")
            << header(2, 1).first(20) << VpkFault::CutOff << qint64(20);

    QByteArray past = good;
    setLe32(past, 8, quint32(good.size() - 12 + 1));
    QTest::newRow("tree size past the end") << past << VpkFault::CutOff << qint64(good.size());
    QByteArray over = good;
    setLe32(over, 8, quint32(vpkTreeBound + 1));
    QTest::newRow("tree size over the bound") << over << VpkFault::TooLarge << qint64(8);
    setLe32(over, 8, 0xFFFFFFFF);
    QTest::newRow("tree size 4 GiB") << over << VpkFault::TooLarge << qint64(8);

    QTest::newRow("extension without its NUL")
            << packOfTree("txt") << VpkFault::Unterminated << qint64(12);
    QTest::newRow("file name without its NUL")
            << packOfTree(QByteArray("txt\0missions\0mission", 20)) << VpkFault::Unterminated
            << qint64(12 + 13);
    const QByteArray entry = names + fields(0, vpkOwnData, 0, 0);
    QTest::newRow("tree without its last empty name")
            << packOfTree(entry + QByteArray(2, '\0')) << VpkFault::Unterminated
            << qint64(12 + entry.size() + 2);
    QTest::newRow("entry cut off by the tree's end")
            << packOfTree(names + fields(0, vpkOwnData, 0, 0).first(10)) << VpkFault::EntryCutOff
            << qint64(12 + names.size());
    QTest::newRow("terminator 0x0000")
            << packOfTree(names + fields(0, vpkOwnData, 0, 0, 0) + QByteArray(3, '\0'))
            << VpkFault::BadTerminator << qint64(12 + names.size() + 16);
    QTest::newRow("preload past the tree's end")
            << packOfTree(names + fields(100, vpkOwnData, 0, 0) + "short" + QByteArray(3, '\0'))
            << VpkFault::PreloadPastTree << qint64(12 + names.size() + 18);
    // The tree ends where its header says, even where the file goes on.
    QTest::newRow("preload past the tree's end, into the data")
            << packOfTree(names + fields(8, vpkOwnData, 0, 0)) + "preload!" + QByteArray(3, '\0')
            << VpkFault::PreloadPastTree << qint64(12 + names.size() + 18);
}

void VpkTest::rejectsBadPacks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(VpkFault, fault);
    QFETCH(qint64, offset);
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("bad"), {bytes, {}});

    const VpkReadResult reading = readVpkDirectory(path);
    QCOMPARE(reading.error.fault, fault);
    QCOMPARE(reading.error.offset, offset);
    QVERIFY(reading.error.reason.startsWith(QStringLiteral("bad.vpk: ")));
    QVERIFY(reading.directory.entries.isEmpty());
    QVERIFY(sameThroughSmallWindows(path, reading));
}

void VpkTest::packCutAtEveryByte_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
}

// Cut in its header or tree, a pack is cut off where it ends; cut in its
// data, its directory reads and the files whose data is cut fail alone.
void VpkTest::packCutAtEveryByte()
{
    QFETCH(int, version);
    const QList<VpkPackFile> files = mixedFiles();
    const QByteArray whole = vpkPackBytes(files, version).directory;
    const qint64 treeEnd
            = (version == 1 ? 12 : 28) + qFromLittleEndian<quint32>(whole.constData() + 8);
    const QTemporaryDir dir;
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QString path
                = writeVpkPack(dir.path(), QStringLiteral("cut"), {whole.first(cut), {}});
        const VpkReadResult reading = readVpkDirectory(path);
        const QByteArray where = "cut at " + QByteArray::number(cut);
        if (cut < 4) {
            QVERIFY2(reading.error.fault == VpkFault::NotPack, where.constData());
        } else if (cut < treeEnd) {
            QVERIFY2(reading.error.fault == VpkFault::CutOff, where.constData());
            QVERIFY2(reading.error.offset == cut, where.constData());
        } else {
            QVERIFY2(reading.ok(), where.constData());
            for (const VpkPackFile &file : files) {
                const VpkEntry *entry = findVpkEntry(reading.directory, file.path);
                QVERIFY2(entry, where.constData());
                const VpkFileResult read = readVpkFile(path, reading.directory, *entry, anyLength);
                const bool fits = treeEnd + entry->offset + entry->length <= cut;
                QVERIFY2(read.ok() == (fits || entry->length == 0), where.constData());
                QVERIFY2(read.ok() ? read.bytes == file.bytes
                                   : read.error.fault == VpkFault::OutsideFile,
                         where.constData());
            }
        }
    }
}

void VpkTest::treeCutAtEveryByte_data()
{
    packCutAtEveryByte_data();
}

// A tree that ends early, its header agreeing, is malformed wherever it ends.
void VpkTest::treeCutAtEveryByte()
{
    QFETCH(int, version);
    const qsizetype headerSize = version == 1 ? 12 : 28;
    const QByteArray whole = vpkPackBytes(mixedFiles(), version).directory;
    const QByteArray tree
            = whole.sliced(headerSize, qFromLittleEndian<quint32>(whole.constData() + 8));
    const QTemporaryDir dir;
    for (qsizetype cut = 0; cut < tree.size(); ++cut) {
        const QString path = writeVpkPack(dir.path(), QStringLiteral("cut"),
                                          {packOfTree(tree.first(cut), version), {}});
        const VpkReadResult reading = readVpkDirectory(path);
        const QByteArray where = "tree cut at " + QByteArray::number(cut);
        const VpkFault fault = reading.error.fault;
        QVERIFY2(fault == VpkFault::Unterminated || fault == VpkFault::EntryCutOff
                         || fault == VpkFault::PreloadPastTree,
                 where.constData());
        QVERIFY2(reading.error.offset >= headerSize && reading.error.offset <= headerSize + cut,
                 where.constData());
        QVERIFY2(sameThroughSmallWindows(path, reading), where.constData());
    }
}

void VpkTest::dropsUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("climbing out") << QStringLiteral("../escape.txt");
    QTest::newRow("climbing out from a folder") << QStringLiteral("missions/../../escape.txt");
    QTest::newRow("climbing as the name") << QStringLiteral("missions/..");
    QTest::newRow("rooted") << QStringLiteral("/etc/passwd");
    QTest::newRow("backslash") << QStringLiteral("missions\\escape.txt");
    QTest::newRow("climbing backslashes") << QStringLiteral("missions/..\\..\\escape.txt");
    QTest::newRow("drive letter") << QStringLiteral("C:/escape.txt");
    QTest::newRow("control character") << QStringLiteral("missions/a\x01.txt");
    QTest::newRow("line end") << QStringLiteral("missions/a\nb.txt");
    QTest::newRow("delete character") << QStringLiteral("missions/a\x7F.txt");
    QTest::newRow("empty segment") << QStringLiteral("missions//a.txt");
    QTest::newRow("dot segment") << QStringLiteral("missions/./a.txt");
}

void VpkTest::dropsUnsafeNames()
{
    QFETCH(QString, name);
    const QTemporaryDir dir;
    const QString path = writeVpkPack(
            dir.path(), QStringLiteral("addon"),
            {vpkPack({{name, "unsafe"}, {QStringLiteral("missions/good.txt"), "good"}}), {}});

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    QCOMPARE(reading.directory.unsafeNames, 1);
    QCOMPARE(reading.directory.entries.size(), 1);
    QCOMPARE(reading.directory.entries.at(0).path, QStringLiteral("missions/good.txt"));
    QVERIFY(!findVpkEntry(reading.directory, name));
}

void VpkTest::dropsNamesThatAreNotUtf8()
{
    QByteArray bytes = vpkPack({{"missions/Xbad.txt", "bad"}, {"missions/good.txt", "good"}});
    bytes[bytes.indexOf("Xbad")] = '\xFF';
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("addon"), {bytes, {}});

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    QCOMPARE(reading.directory.unsafeNames, 1);
    QCOMPARE(reading.directory.entries.size(), 1);
    QCOMPARE(reading.directory.entries.at(0).path, QStringLiteral("missions/good.txt"));
}

// Names are looked up regardless of letter case, so a name listed again in
// another case is the same file: the first one listed is kept.
void VpkTest::firstOfARepeatedNameWins()
{
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("addon"),
                                      vpkPackBytes({{"missions/a.txt", "first"},
                                                    {"missions/b.txt", "other"},
                                                    {"missions/a.txt", "second"},
                                                    {"MISSIONS/A.TXT", "third"}}));

    QString error;
    const QMap<QString, QByteArray> contents = readContents(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(contents,
             (QMap<QString, QByteArray>(
                     {{"missions/a.txt", "first"}, {"missions/b.txt", "other"}})));
    QCOMPARE(readVpkDirectory(path).directory.repeatedNames, 2);
}

void VpkTest::findsNamesIgnoringCase()
{
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("addon"),
                                      {vpkPack({{"Missions/Ridge.TXT", "ridge"}}), {}});
    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    for (const char *name : {"Missions/Ridge.TXT", "missions/ridge.txt", "MISSIONS/RIDGE.TXT"}) {
        const VpkEntry *entry = findVpkEntry(reading.directory, QString::fromUtf8(name));
        QVERIFY2(entry, name);
        QCOMPARE(entry->path, QStringLiteral("Missions/Ridge.TXT"));
    }
    QVERIFY(!findVpkEntry(reading.directory, u"missions/ridge"));
    QVERIFY(!findVpkEntry(reading.directory, u"ridge.txt"));
}

// Only the folders asked for are kept, letter case ignored; the rest of the
// tree is still read through and checked.
void VpkTest::keepsOnlyTheFoldersAsked()
{
    const QList<VpkPackFile> files = {{"addoninfo.txt", "info"},
                                      {"MISSIONS/ridge.txt", "ridge"},
                                      {"missions/sub/deeper.txt", "deeper"},
                                      {"maps/ridge01.bsp", "map"},
                                      {"missions/../escape.txt", "unsafe"}};
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("addon"), vpkPackBytes(files));

    const auto kept = [&](const QStringList &folders) {
        QStringList paths;
        const VpkReadResult reading = readVpkDirectory(path, folders);
        if (!sameThroughSmallWindows(path, reading, folders))
            paths << QStringLiteral("(another reading through small windows)");
        for (const VpkEntry &entry : reading.directory.entries)
            paths << entry.path;
        paths.sort();
        return paths;
    };
    QCOMPARE(kept({"missions"}), QStringList("MISSIONS/ridge.txt"));
    QCOMPARE(kept({"Missions", ""}), QStringList({"MISSIONS/ridge.txt", "addoninfo.txt"}));
    QCOMPARE(kept({"maps", "missions/sub"}),
             QStringList({"maps/ridge01.bsp", "missions/sub/deeper.txt"}));
    QCOMPARE(kept({"sound"}), QStringList());
    QCOMPARE(kept({}).size(), 4);

    // A fault past the folders asked for still fails the pack: here the
    // tree's last empty name is missing.
    const QByteArray whole = vpkPackBytes(files).directory;
    const QByteArray tree = whole.sliced(12, qFromLittleEndian<quint32>(whole.constData() + 8));
    const QString brokenPath
            = writeVpkPack(dir.path(), QStringLiteral("broken"), {packOfTree(tree.chopped(1)), {}});
    QCOMPARE(readVpkDirectory(brokenPath, {"missions"}).error.fault, VpkFault::Unterminated);
}

void VpkTest::archivePaths_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("archive");
    QTest::newRow("first") << "game/pak01_dir.vpk" << 0 << "game/pak01_000.vpk";
    QTest::newRow("twelfth") << "game/pak01_dir.vpk" << 11 << "game/pak01_011.vpk";
    QTest::newRow("past three digits") << "game/pak01_dir.vpk" << 1234 << "game/pak01_1234.vpk";
    QTest::newRow("letter case kept") << "Game/PAK01_DIR.VPK" << 2 << "Game/PAK01_002.VPK";
    QTest::newRow("stem with underscores") << "a_b_dir.vpk" << 7 << "a_b_007.vpk";
    QTest::newRow("single-file pack") << "addons/ridge.vpk" << 0 << "";
    QTest::newRow("_dir without the extension") << "addons/pak01_dir" << 0 << "";
    QTest::newRow("an archive itself") << "game/pak01_000.vpk" << 0 << "";
}

void VpkTest::archivePaths()
{
    QFETCH(QString, pack);
    QFETCH(int, index);
    QFETCH(QString, archive);
    QCOMPARE(vpkArchivePath(pack, quint16(index)), archive);
}

void VpkTest::badArchiveFailsItsFilesOnly_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<VpkFault>("fault");
    QTest::newRow("missing") << "" << VpkFault::Missing;
    QTest::newRow("a folder") << "pak01_001.vpk/" << VpkFault::NotRegular;
}

// An archive that is missing or not a regular file fails the files whose data
// it holds, no other; a FIFO is never left open for reading.
void VpkTest::badArchiveFailsItsFilesOnly()
{
    QFETCH(QString, replacement);
    QFETCH(VpkFault, fault);
    const QStringList entries = replacement.isEmpty() ? QStringList() : QStringList(replacement);
    const QTemporaryDir dir;
    const QList<VpkPackFile> files = {{"missions/a.txt", "in archive 0", 0, 0},
                                      {"missions/b.txt", "in archive 1", 3, 1},
                                      {"missions/c.txt", "in the pack", 0, -1},
                                      {"missions/d.txt", "preload only", 12, 1}};
    const QString path = writeVpkPack(dir.path(), QStringLiteral("pak01"), vpkPackBytes(files));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("pak01_001.vpk"))));
    const Entries made(dir.path(), entries);

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    for (const VpkPackFile &file : files) {
        const VpkFileResult read = readVpkFile(
                path, reading.directory, *findVpkEntry(reading.directory, file.path), anyLength);
        if (file.path == QStringLiteral("missions/b.txt")) {
            QCOMPARE(read.error.fault, fault);
            QVERIFY2(read.error.reason.contains(QStringLiteral("pak01_001.vpk")),
                     qPrintable(read.error.reason));
            QVERIFY(read.bytes.isEmpty());
        } else {
            QVERIFY2(read.ok(), qPrintable(read.error.reason));
            QCOMPARE(read.bytes, file.bytes);
        }
    }
    QCOMPARE(made.fifoReaders(), 0);
}

void VpkTest::dataOutsideItsFile_data()
{
    QTest::addColumn<int>("archive");
    QTest::addColumn<quint32>("offset");
    QTest::addColumn<quint32>("length");
    QTest::newRow("in the pack, past its end") << -1 << 6u << 5u;
    QTest::newRow("in the pack, far past its end") << -1 << 0xFFFFFFF0u << 5u;
    QTest::newRow("in the pack, too long") << -1 << 0u << 0xFFFFFFFFu;
    QTest::newRow("in an archive, past its end") << 0 << 6u << 5u;
    QTest::newRow("in an archive, far past its end") << 0 << 0xFFFFFFF0u << 16u;
}

void VpkTest::dataOutsideItsFile()
{
    QFETCH(int, archive);
    QFETCH(quint32, offset);
    QFETCH(quint32, length);
    // Two files of five bytes each, in the pack or in archive 0; the second's
    // offset and length are then set.
    const QTemporaryDir dir;
    VpkPackBytes pack = vpkPackBytes(
            {{"missions/a.txt", "first", 0, archive}, {"missions/b.txt", "later", 0, archive}});
    const qsizetype fieldsAt = fieldsOfLater(pack.directory, "b");
    setLe32(pack.directory, fieldsAt + 8, offset);
    setLe32(pack.directory, fieldsAt + 12, length);
    const QString path = writeVpkPack(dir.path(), QStringLiteral("pak01"), pack, true);

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    const VpkEntry *later = findVpkEntry(reading.directory, u"missions/b.txt");
    QVERIFY(later);
    const VpkFileResult read = readVpkFile(path, reading.directory, *later, anyLength);
    QCOMPARE(read.error.fault, VpkFault::OutsideFile);
    QCOMPARE(read.error.offset, (archive < 0 ? reading.directory.dataStart : 0) + qint64(offset));
    QVERIFY(read.bytes.isEmpty());
    VpkPack open(path);
    const VpkFileResult fromOpen
            = open.readFile(*findVpkEntry(open.reading().directory, u"missions/b.txt"), anyLength);
    QCOMPARE(fromOpen.error, read.error);
    QVERIFY(fromOpen.bytes.isEmpty());
    const VpkFileResult first = readVpkFile(path, reading.directory,
                                            *findVpkEntry(reading.directory, u"missions/a.txt"), 5);
    QCOMPARE(first.bytes, QByteArray("first"));
}

void VpkTest::singleFilePackHasNoArchives()
{
    const QTemporaryDir dir;
    VpkPackBytes pack = vpkPackBytes({{"missions/a.txt", "in archive 0", 0, 0}});
    // Written as ridge.vpk, beside a ridge_000.vpk that must not be read.
    const QString path = writeVpkPack(dir.path(), QStringLiteral("ridge"), {pack.directory, {}});
    writeVpkPack(dir.path(), QStringLiteral("ridge_000"), {pack.archives.value(0), {}});

    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    const VpkFileResult read
            = readVpkFile(path, reading.directory, reading.directory.entries.at(0), anyLength);
    QCOMPARE(read.error.fault, VpkFault::NoArchive);
    QVERIFY(read.bytes.isEmpty());
}

// A file is read only when it fits the caller's bound, preload bytes included.
void VpkTest::fileBound()
{
    const QTemporaryDir dir;
    const QString path = writeVpkPack(
            dir.path(), QStringLiteral("addon"),
            vpkPackBytes({{"missions/a.txt", "0123456789", 4}, {"missions/b.txt", "0123", 4}}));
    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    const VpkEntry &a = *findVpkEntry(reading.directory, u"missions/a.txt");
    const VpkEntry &b = *findVpkEntry(reading.directory, u"missions/b.txt");
    QCOMPARE(readVpkFile(path, reading.directory, a, 10).bytes, QByteArray("0123456789"));
    const VpkFileResult over = readVpkFile(path, reading.directory, a, 9);
    QCOMPARE(over.error.fault, VpkFault::TooLarge);
    QVERIFY(over.bytes.isEmpty());
    QCOMPARE(readVpkFile(path, reading.directory, b, 4).bytes, QByteArray("0123"));
    QCOMPARE(readVpkFile(path, reading.directory, b, 3).error.fault, VpkFault::TooLarge);
}

void VpkTest::packThatIsNotAFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<VpkFault>("fault");
    QTest::newRow("missing") << "" << VpkFault::Missing;
    QTest::newRow("a folder") << "addon.vpk/" << VpkFault::NotRegular;
}

void VpkTest::packThatIsNotAFile()
{
    QFETCH(QString, entry);
    QFETCH(VpkFault, fault);
    const QStringList entries = entry.isEmpty() ? QStringList() : QStringList(entry);
    const QTemporaryDir dir;
    const Entries made(dir.path(), entries);
    const VpkReadResult reading = readVpkDirectory(dir.filePath(QStringLiteral("addon.vpk")));
    QCOMPARE(reading.error.fault, fault);
    QVERIFY(reading.error.reason.startsWith(QStringLiteral("addon.vpk: ")));
}

// Reading the sparse giants of sparseGiants. Slowest seen: 0.42 s, under
// Wine, when a tree of 64 MiB was read whole.
constexpr TimeBound sparseGiantsBound {"vpk: sparse giants", 10000};
// Reading sixtyThousandEntries' tree, whole or one folder. Slowest seen:
// 1.2 s in the debug build, 2.7 s under the sanitizers.
constexpr TimeBound largeTreeBound {"vpk: 60,000 entries", 5000};

// A 4 GiB sparse file costs no more reading than the tree's bound, and a
// file's data within it no more than the caller's bound.
void VpkTest::sparseGiants()
{
    const qint64 fourGiB = qint64(4) << 30;
    const QTemporaryDir dir;
    const auto sparse = [&](const QString &name, const QByteArray &head) {
        const QString path = writeVpkPack(dir.path(), name, {head, {}});
        QFile file(path);
        if (!file.resize(fourGiB))
            qFatal("cannot grow %s", qPrintable(path));
        return path;
    };
    QElapsedTimer timer;
    timer.start();

    QCOMPARE(readVpkDirectory(sparse(QStringLiteral("zeros"), {})).error.fault, VpkFault::NotPack);
    QCOMPARE(readVpkDirectory(sparse(QStringLiteral("huge"), header(1, 0xFFFFFFF0))).error.fault,
             VpkFault::TooLarge);
    // A tree of zeros as large as the bound is one empty extension, then bytes left unread.
    const VpkReadResult bound
            = readVpkDirectory(sparse(QStringLiteral("bound"), header(1, quint32(vpkTreeBound))));
    QVERIFY2(bound.ok(), qPrintable(bound.error.reason));
    QVERIFY(bound.directory.entries.isEmpty());

    // A small pack at the start; its second file's data set to the end of the 4 GiB.
    QByteArray head = vpkPack({{"missions/a.txt", "hello"}, {"missions/b.txt", "12345"}});
    const qsizetype fieldsAt = fieldsOfLater(head, "b");
    const qint64 dataStart = 12 + qFromLittleEndian<quint32>(head.constData() + 8);
    setLe32(head, fieldsAt + 8, quint32(fourGiB - dataStart - 16));
    setLe32(head, fieldsAt + 12, 16);
    const QString path = sparse(QStringLiteral("giant"), head);
    const VpkReadResult reading = readVpkDirectory(path);
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    const VpkEntry &b = *findVpkEntry(reading.directory, u"missions/b.txt");
    QCOMPARE(readVpkFile(path, reading.directory, b, 16).bytes, QByteArray(16, '\0'));
    QCOMPARE(readVpkFile(path, reading.directory, b, 15).error.fault, VpkFault::TooLarge);
    QCOMPARE(readVpkFile(path, reading.directory, reading.directory.entries.at(0), 5).bytes,
             QByteArray("hello"));

    QVERIFY2(withinBound(sparseGiantsBound, timer.elapsed()),
             qPrintable(QString::number(timer.elapsed())));
}

// A tree as large as the game's own, 60,000 entries in 2,000 folders with
// the preload bytes of 20,000 materials, reads fast.
void VpkTest::sixtyThousandEntries()
{
    QList<VpkPackFile> files;
    const QStringList extensions = {"vmt", "vtf", "mdl"};
    for (int i = 0; i < 60000; ++i) {
        const QString extension = extensions.at(i % 3);
        const QString path = QStringLiteral("materials/models/props_%1/item_%2.%3")
                                     .arg(i % 2000)
                                     .arg(i)
                                     .arg(extension);
        const QByteArray bytes = extension == u"vmt" ? QByteArray(100, 'v') : QByteArray("x");
        files.append({path, bytes, int(bytes.size()) == 100 ? 100 : 0, i % 8});
    }
    files.append({"missions/campaign.txt", "\"mission\" {}", 0, 3});
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("pak01"), vpkPackBytes(files));

    QElapsedTimer timer;
    timer.start();
    const VpkReadResult reading = readVpkDirectory(path);
    const qint64 allMs = timer.restart();
    const VpkReadResult missions = readVpkDirectory(path, {"missions"});
    const qint64 missionsMs = timer.elapsed();
    QVERIFY2(reading.ok(), qPrintable(reading.error.reason));
    QCOMPARE(reading.directory.entries.size(), 60001);
    QCOMPARE(missions.directory.entries.size(), 1);
    const VpkEntry *last
            = findVpkEntry(reading.directory, u"materials/models/props_1999/item_59999.mdl");
    QVERIFY(last);
    QCOMPARE(readVpkFile(path, reading.directory, *last, 1).bytes, QByteArray("x"));
    QCOMPARE(readVpkFile(path, missions.directory, missions.directory.entries.at(0), 100).bytes,
             QByteArray("\"mission\" {}"));
    QVERIFY2(withinBound(largeTreeBound, allMs) && withinBound(largeTreeBound, missionsMs),
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(allMs).arg(missionsMs)));
}

// The fuzz target's seeds are packs that read whole.
void VpkTest::fuzzSeedsArePacks()
{
    const QDir seeds(QStringLiteral(QUORVANE_VPK_SEEDS));
    const QStringList names = seeds.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        QString error;
        const QMap<QString, QByteArray> contents = readContents(seeds.filePath(name), error);
        QVERIFY2(error.isEmpty(), qPrintable(name + u' ' + error));
        QVERIFY2(!contents.isEmpty(), qPrintable(name));
    }
}

QUORVANE_CORE_TEST_MAIN(VpkTest)
