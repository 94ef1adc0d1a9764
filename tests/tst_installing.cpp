// SPDX-License-Identifier: MIT
// Installing into a game folder: dropped folders and files read, add-ons and
// loose content written where the game reads them, folders and files matched
// with letter case ignored, the game's own files never written, replaced
// files moved to the trash, and the folder as it was after a failure or a
// cancel.
#include "tst_installing.h"

#include "game/archiveoffer.h"

#include "io/trash.h"

#include "coresupport.h"
#include "missionsupport.h"
#include "vpkpack.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

void InstallingTest::initTestCase()
{
    QVERIFY(data.isValid());
    // The trash below it; made by the install when missing.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("share"))));
}

// A folder as a download unpacks it: the add-on goes to the add-ons folder,
// the readme nowhere.
void InstallingTest::addonFromADroppedFolder()
{
    GameFolder game;
    TemporaryFolder download;
    const QByteArray pack = vpkPack(addonFiles(
            QStringLiteral("frost.txt"), missionText("Frost", "coop=fr_one", "Frostline Depot")));
    writeFile(download.filePath(QStringLiteral("Frost/frost.vpk")), pack);
    writeFile(download.filePath(QStringLiteral("Frost/readme.txt")), "Have fun\n");
    LocalOffer offer({download.filePath(QStringLiteral("Frost"))});
    const Installed installed = install(game.path(), offer);
    QCOMPARE(installed.result.error, QString());
    QVERIFY(installed.result.installed);
    QCOMPARE(installed.prepared.plan.campaigns.size(), 1);
    QCOMPARE(installed.prepared.plan.campaigns.first().title, QStringLiteral("Frostline Depot"));
    QCOMPARE(readAll(game.path() + QStringLiteral("/left4dead/addons/frost.vpk")), pack);
    QCOMPARE(folderTree(game.path() + QStringLiteral("/left4dead")).keys(),
             QStringList({"addons/", "addons/frost.vpk", "maps/"}));
}

// An unpacked old campaign: its one top folder holds maps/ and its
// launcher file.
void InstallingTest::looseContentFromADroppedFolder()
{
    GameFolder game;
    TemporaryFolder download;
    const QString camp = download.filePath(QStringLiteral("Harbor"));
    writeFile(camp + QStringLiteral("/maps/hr_docks.bsp"), "docks");
    writeFile(camp + QStringLiteral("/harbor.launcher"),
              "Harbor Run\nversus\n\n\n\nDocks\nhr_docks\n");
    writeFile(camp + QStringLiteral("/Sound/harbor/horn.wav"), "horn");
    LocalOffer offer({camp});
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QCOMPARE(installed.prepared.plan.campaigns.first().title, QStringLiteral("Harbor Run"));
    QCOMPARE(folderTree(game.path() + QStringLiteral("/left4dead")),
             (QMap<QString, QByteArray> {
                     {"maps/", {}},
                     {"maps/harbor.launcher", "Harbor Run\nversus\n\n\n\nDocks\nhr_docks\n"},
                     {"maps/hr_docks.bsp", "docks"},
                     {"sound/", {}},
                     {"sound/harbor/", {}},
                     {"sound/harbor/horn.wav", "horn"}}));
}

// A pack read as an archive gives it, front to back: its mission file found
// in its data as the catalogue finds it.
void InstallingTest::addonInAStream()
{
    QMap<QString, QByteArray> files = addonFiles(QStringLiteral("dunes.txt"),
                                                 missionText("Dunes", "coop=du_one", "Dune Run"));
    files.insert(QStringLiteral("materials/big.vtf"), QByteArray(300000, 'x'));
    const QByteArray pack = vpkPack(files);
    QBuffer buffer;
    buffer.setData(pack);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(streamedAddonTitle(buffer, QStringLiteral("dunes.vpk")),
             std::optional<QString>("Dune Run"));
    buffer.close();
    buffer.setData(vpkPack({{QStringLiteral("materials/x.vtf"), "x"}}));
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(streamedAddonTitle(buffer, QStringLiteral("textures.vpk")), std::nullopt);
    buffer.close();
    buffer.setData(pack.left(40));
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(streamedAddonTitle(buffer, QStringLiteral("cut.vpk")), std::nullopt);

    GameFolder game;
    MemoryOffer offer;
    offer.add(QStringLiteral("dunes.vpk"), pack);
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QCOMPARE(readAll(game.path() + QStringLiteral("/left4dead/addons/dunes.vpk")), pack);
}

// Maps/ lands in the game's maps/, MATERIALS/ in its materials/; a folder
// that is not there is made as written.
void InstallingTest::looseContentInTheFoldersThere()
{
    GameFolder game;
    QVERIFY(QDir(game.path()).mkpath(QStringLiteral("left4dead/materials/Camp")));
    MemoryOffer offer;
    offer.add(QStringLiteral("Camp/Maps/c1.bsp"), "map one");
    offer.add(QStringLiteral("Camp/MATERIALS/camp/wall.vtf"), "wall");
    offer.add(QStringLiteral("Camp/sound/Camp/s.wav"), "sound");
    offer.add(QStringLiteral("Camp/camp.launcher"), "Camp\ncooperative\n\n\ncamp.png\nOne\nc1\n");
    offer.add(QStringLiteral("Camp/camp.png"), "picture");
    offer.add(QStringLiteral("Camp/setup.exe"), "MZ");
    const Installed installed = install(game.path(), offer);
    QCOMPARE(installed.result.error, QString());
    QVERIFY(installed.result.installed);
    QCOMPARE(folderTree(game.path() + QStringLiteral("/left4dead")),
             (QMap<QString, QByteArray> {
                     {"maps/", {}},
                     {"maps/c1.bsp", "map one"},
                     {"maps/camp.launcher", "Camp\ncooperative\n\n\ncamp.png\nOne\nc1\n"},
                     {"maps/camp.png", "picture"},
                     {"materials/", {}},
                     {"materials/Camp/", {}},
                     {"materials/Camp/wall.vtf", "wall"},
                     {"sound/", {}},
                     {"sound/Camp/", {}},
                     {"sound/Camp/s.wav", "sound"}}));
}

void InstallingTest::sameBytesSkippedOtherBytesToTheTrash()
{
    GameFolder game;
    writeFile(game.mapsPath() + QStringLiteral("/same.bsp"), "kept map");
    writeFile(game.mapsPath() + QStringLiteral("/Other.BSP"), "old map!");
    MemoryOffer offer;
    offer.add(QStringLiteral("maps/same.bsp"), "kept map");
    offer.add(QStringLiteral("maps/other.bsp"), "new map!");
    offer.add(QStringLiteral("maps/fresh.bsp"), "fresh");
    // Started in the game folder: the trash is never made there.
    const WorkingFolder here(game.path());
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QList<TargetState> states;
    for (const InstallTarget &target : installed.prepared.targets)
        states.append(target.state);
    QCOMPARE(states,
             QList<TargetState>({TargetState::Same, TargetState::Replaces, TargetState::New}));
    QCOMPARE(folderTree(game.mapsPath()),
             (QMap<QString, QByteArray> {
                     {"Other.BSP", "new map!"}, {"fresh.bsp", "fresh"}, {"same.bsp", "kept map"}}));
    QCOMPARE(QDir(game.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"left4dead", "left4dead.exe"}));
}

// A loose file of a path that the game's own pack holds would stand in for
// the game's: it is never written.
void InstallingTest::theGamesOwnFilesStay()
{
    GameFolder game;
    writeFile(game.path() + QStringLiteral("/left4dead/pak01_dir.vpk"),
              vpkPack({{QStringLiteral("scripts/weapon_rifle.txt"), "the game's"}}));
    MemoryOffer offer;
    offer.add(QStringLiteral("maps/c1.bsp"), "map");
    offer.add(QStringLiteral("Scripts/Weapon_Rifle.txt"), "a campaign's");
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QCOMPARE(installed.prepared.targets.at(1).state, TargetState::GameFile);
    QVERIFY(!QFileInfo::exists(game.path() + QStringLiteral("/left4dead/scripts")));
    QCOMPARE(readAll(game.mapsPath() + QStringLiteral("/c1.bsp")), QByteArray("map"));
}

void InstallingTest::failuresLeaveTheFolderAsItWas_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the offer fails part-way") << "fail";
    QTest::newRow("an entry yields more than it says") << "overflow";
    QTest::newRow("an entry yields less than it says") << "short";
    QTest::newRow("cancelled part-way") << "cancel";
}

// A replaced file is back, no file and no folder of the install is left, and
// no temporary file either.
void InstallingTest::failuresLeaveTheFolderAsItWas()
{
    QFETCH(QString, how);
    GameFolder game;
    writeFile(game.mapsPath() + QStringLiteral("/c1.bsp"), "old map one");
    const QMap<QString, QByteArray> before = folderTree(game.path());
    MemoryOffer offer;
    offer.add(QStringLiteral("maps/c1.bsp"), "new map one");
    offer.add(QStringLiteral("materials/new/x.vtf"), "x");
    offer.add(QStringLiteral("sound/s.wav"), "s");
    if (how == u"fail")
        offer.failAt = 2;
    else if (how == u"overflow")
        offer.overflowAt = 2;
    else if (how == u"short")
        offer.shortAt = 1;
    int calls = 0;
    const InstallProgress cancelSecond = [&calls](qint64, qint64) { return ++calls < 2; };
    const Installed installed
            = install(game.path(), offer, how == u"cancel" ? cancelSecond : InstallProgress());
    QVERIFY(!installed.result.installed);
    QCOMPARE(installed.result.cancelled, how == u"cancel");
    const QMap<QString, QString> errors
            = {{"fail", "entry 2 is damaged"},
               {"overflow", "s.wav holds more bytes than its archive says: nothing is installed."},
               {"short", "x.vtf ended after 0 of its 1 bytes: nothing is installed."},
               {"cancel", ""}};
    QCOMPARE(installed.result.error, errors.value(how));
    QCOMPARE(folderTree(game.path()), before);
}

// A pack in parts is removed whole; another pack's parts stay.
void InstallingTest::packFilesAreItsParts()
{
    TemporaryFolder addons;
    for (const char *name : {"big_dir.vpk", "big_000.vpk", "BIG_001.VPK", "big_01.vpk",
                             "big_dir.vpk.bak", "bigger_000.vpk", "other_000.vpk", "single.vpk"})
        writeFile(addons.filePath(QString::fromLatin1(name)), "x");
    QCOMPARE(packFiles(addons.filePath(QStringLiteral("big_dir.vpk"))),
             QStringList({addons.filePath(QStringLiteral("big_dir.vpk")),
                          addons.filePath(QStringLiteral("big_000.vpk")),
                          addons.filePath(QStringLiteral("BIG_001.VPK"))}));
    QCOMPARE(packFiles(addons.filePath(QStringLiteral("single.vpk"))),
             QStringList(addons.filePath(QStringLiteral("single.vpk"))));
    QVERIFY(moveAllToUserTrash(packFiles(addons.filePath(QStringLiteral("big_dir.vpk")))));
    QCOMPARE(QDir(addons.path()).entryList(QDir::Files),
             QStringList({"big_01.vpk", "big_dir.vpk.bak", "bigger_000.vpk", "other_000.vpk",
                          "single.vpk"}));
}

namespace {

QString sample(const QString &name)
{
    return QDir(QStringLiteral(QUORVANE_ARCHIVE_SAMPLES)).filePath(name);
}

// The data of the entry `path` of the sample `name` as bsdtar extracted it:
// each file's data one after the other, in the order of its listing.
QByteArray bsdtarData(const QString &name, const QString &path)
{
    const QJsonObject record
            = QJsonDocument::fromJson(readAll(sample(name) + QStringLiteral(".bsdtar.json")))
                      .object();
    const QByteArray data = readAll(sample(name) + QStringLiteral(".bsdtar-data"));
    qint64 offset = 0;
    for (const QJsonValue &entry : record.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject fields = entry.toObject();
        if (fields.value(QStringLiteral("kind")).toString() != u"-")
            continue;
        const qint64 size = fields.value(QStringLiteral("size")).toInteger();
        if (fields.value(QStringLiteral("path")).toString() == path)
            return data.mid(offset, size);
        offset += size;
    }
    return QByteArray("(not in the record)");
}

} // namespace

void InstallingTest::archivesOfOtherTools_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"infozip.zip", "infozip-stored.zip", "p7zip.7z", "p7zip.zip",
                             "p7zip-bzip2.zip", "p7zip-lzma.zip", "gnutar.tar", "gnutar.tar.gz",
                             "gnutar.tar.bz2", "gnutar.tar.xz", "gnutar.tar.lzma"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// An old campaign as each tool packs it: its one top folder holds maps/; the
// map lands in the game's maps folder with the bytes bsdtar extracts, and
// the readme, the empty file and the link stay out.
void InstallingTest::archivesOfOtherTools()
{
    QFETCH(QString, name);
    // The same file in every sample, as bsdtar extracts it from Info-ZIP's
    // (from a 7z or a rar it pads a link's data into its output).
    const QByteArray mapData
            = bsdtarData(QStringLiteral("infozip.zip"), QStringLiteral("campaign/maps/c1m1.bsp"));
    QCOMPARE(mapData.size(), 70000);
    GameFolder game;
    ArchiveOffer offer(sample(name));
    QCOMPARE(offer.error(), QString());
    const Installed installed = install(game.path(), offer);
    QCOMPARE(installed.result.error, QString());
    QVERIFY(installed.result.installed);
    QStringList leftOut;
    for (const LeftOutEntry &left : installed.prepared.plan.leftOut)
        leftOut.append(offer.entries().at(left.entry).path + QStringLiteral(": ")
                       + leftOutText(left));
    leftOut.sort();
    QCOMPARE(leftOut,
             QStringList({"campaign/empty.txt: not game content", "campaign/link: a link",
                          "campaign/readme.txt: not game content"}));
    QCOMPARE(folderTree(game.path() + QStringLiteral("/left4dead")),
             (QMap<QString, QByteArray> {{"maps/", {}}, {"maps/c1m1.bsp", mapData}}));
}

// A rar, libarchive's own test file (no free program writes rar): its
// entries as bsdtar lists them, none of them game content, nothing written.
void InstallingTest::rarReadAsAnyArchive()
{
    const QString name = QStringLiteral("test_read_format_rar.rar");
    GameFolder game;
    const QMap<QString, QByteArray> before = folderTree(game.path());
    ArchiveOffer offer(sample(name));
    QCOMPARE(offer.error(), QString());
    QStringList listed;
    for (const QJsonValue &entry :
         QJsonDocument::fromJson(readAll(sample(name) + QStringLiteral(".bsdtar.json")))
                 .object()
                 .value(QStringLiteral("entries"))
                 .toArray())
        listed.append(entry.toObject().value(QStringLiteral("path")).toString());
    QStringList read;
    for (const OfferedEntry &entry : offer.entries())
        read.append(entry.path);
    QCOMPARE(read, listed);

    const Installed installed = install(game.path(), offer);
    QVERIFY(!installed.prepared.writesAnything());
    QStringList leftOut;
    for (const LeftOutEntry &left : installed.prepared.plan.leftOut)
        leftOut.append(offer.entries().at(left.entry).path + QStringLiteral(": ")
                       + leftOutText(left));
    QCOMPARE(leftOut,
             QStringList({"test.txt: not game content", "testlink: a link",
                          "testdir/test.txt: not game content"}));
    QCOMPARE(folderTree(game.path()), before);
}

void InstallingTest::addonsInArchives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::newRow("a zip holding a pack and a readme") << "addon.zip"
                                                       << "frost.vpk";
    QTest::newRow("a zip holding a 7z holding the pack") << "addon-nested.zip"
                                                         << "addon.7z/frost.vpk";
}

// The common download: the pack, read as the catalogue reads an add-on from
// its data in the archive, goes to the add-ons folder.
void InstallingTest::addonsInArchives()
{
    QFETCH(QString, name);
    QFETCH(QString, entry);
    GameFolder game;
    ArchiveOffer offer(sample(name));
    QCOMPARE(offer.error(), QString());
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QCOMPARE(installed.prepared.plan.campaigns.size(), 1);
    QCOMPARE(installed.prepared.plan.campaigns.first().title, QStringLiteral("Frostline Depot"));
    QCOMPARE(offer.entries().at(installed.prepared.targets.first().entry).path, entry);
    QCOMPARE(folderTree(game.path() + QStringLiteral("/left4dead")),
             (QMap<QString, QByteArray> {
                     {"addons/", {}},
                     {"addons/frost.vpk",
                      bsdtarData(QStringLiteral("addon.zip"), QStringLiteral("frost.vpk"))},
                     {"maps/", {}}}));
}

void InstallingTest::refusedArchives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // the start of the reason, where it is ours
    QTest::addColumn<bool>("planned"); // refused by the install, not by its plan
    QTest::newRow("an encrypted zip") << "infozip-encrypted.zip"
                                      << "campaign/readme.txt is encrypted" << false;
    QTest::newRow("an encrypted 7z") << "p7zip-encrypted.7z"
                                     << "campaign/readme.txt is encrypted" << false;
    QTest::newRow("a 7z with encrypted headers") << "p7zip-encrypted-header.7z"
                                                 << "" << false;
    QTest::newRow("a cut zip") << "truncated.zip"
                               << "" << false;
    QTest::newRow("a cut 7z") << "truncated.7z"
                              << "" << false;
    QTest::newRow("a cut tar.gz") << "truncated.tar.gz"
                                  << "" << false;
    // Planned from data read without its CRC, installed with it.
    QTest::newRow("a zip whose pack fails its CRC") << "bad-crc.zip"
                                                    << "ZIP bad CRC" << true;
    QTest::newRow("a cut zip inside a zip") << "nested.zip"
                                            << "truncated.zip: " << false;
    QTest::newRow("a bomb") << "bomb.zip"
                            << "its data grows more than 1000 times as it is unpacked" << true;
    QTest::newRow("hostile names, nothing else") << "hostile.zip"
                                                 << "(nothing to install)" << false;
    QTest::newRow("RAR 5") << "test_read_format_rar5_stored.rar"
                           << "test_read_format_rar5_stored.rar is a RAR 5 archive" << false;
}

// Nothing is written, and the reason is libarchive's or the bound's.
void InstallingTest::refusedArchives()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QFETCH(bool, planned);
    GameFolder game;
    const QMap<QString, QByteArray> before = folderTree(game.path());
    std::vector<PlannedOffer> offers = planOffers({sample(name)}, game.path());
    QCOMPARE(offers.size(), size_t(1));
    const PreparedInstall &prepared = offers.front().prepared;
    QCOMPARE(prepared.error.isEmpty() && prepared.writesAnything(), planned);
    QString reason = prepared.error;
    if (reason.isEmpty() && !prepared.writesAnything())
        reason = QStringLiteral("(nothing to install)");
    if (reason.isEmpty()) {
        const InstallResult result = runInstall({{&prepared, offers.front().reader.get()}});
        QVERIFY(!result.installed);
        reason = result.error;
    }
    QVERIFY2(!reason.isEmpty(), "installed");
    QVERIFY2(reason.startsWith(error), qPrintable(reason));
    QCOMPARE(folderTree(game.path()), before);
}

QUORVANE_CORE_TEST_MAIN(InstallingTest)
