// SPDX-License-Identifier: MIT
// The sources of mission files in a game folder, without a window: which
// files are read, in which order, how many, and where the English texts are
// taken from.
#include "catalogue/missionsources.h"

#include "coresupport.h"
#include "missionsupport.h"
#include "vpkpack.h"

#include <QTest>

// The campaigns of the game folder as "title (file)".
static QStringList campaigns(const GameContent &content)
{
    // The names keep the order that catalogueMissions gives, so a test that compares this list
    // checks the order of the campaigns as well as which ones are there.
    QStringList names;
    for (const CatalogueMission &mission : catalogueMissions(content))
        names.append(mission.title + QStringLiteral(" (") + mission.file + u')');
    return names;
}

// Holds no state: each test writes a game folder of its own, reads it with readGameContent and
// compares what was found, so the tests can run alone or in any order.
class MissionSourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void namesIgnoreLetterCase();
    void gameCopiesReadOnce();
    void missionFilesPerSourceAreBounded();
    // Qt Test pairs this slot with the test of the same name by its _data suffix and runs that
    // test once for each row added here.
    void englishTextsFirstFound_data();
    void englishTextsFirstFound();
    void contentFoldersOutsideAreNotRead();
};

// One campaign comes from a loose file, one from the game's pack and one from an add-on, each with
// its folder, name or ending in unusual letter case.
void MissionSourcesTest::namesIgnoreLetterCase()
{
    const GameFolder game;
    const QString root = game.path();
    writeFileAt(root + QStringLiteral("/left4dead/Missions/One.TXT"),
                missionText("One", "coop=o1", "One"));
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("PAK01"),
                 vpkPackBytes({{"MISSIONS/two.Txt", missionText("Two", "coop=t1", "Two"), 0, 0}}),
                 true);
    // Both files of the pack are renamed after writing, so that their endings are in upper case
    // too. A failed rename ends the test here, not later as a missing campaign.
    QVERIFY(QFile::rename(root + QStringLiteral("/left4dead/PAK01_dir.vpk"),
                          root + QStringLiteral("/left4dead/PAK01_DIR.VPK")));
    QVERIFY(QFile::rename(root + QStringLiteral("/left4dead/PAK01_000.vpk"),
                          root + QStringLiteral("/left4dead/PAK01_000.VPK")));
    writeFileAt(root + QStringLiteral("/left4dead/ADDONS/three.VpK"),
                vpkPack({{"missions/three.txt", missionText("Three", "coop=h1", "Three")}}));
    // Neither a mission file nor a pack by its name.
    writeFileAt(root + QStringLiteral("/left4dead/Missions/notes.md"),
                missionText("Four", "coop=f1", "Four"));
    writeFileAt(root + QStringLiteral("/left4dead/ADDONS/four.vpk.zip"),
                vpkPack({{"missions/four.txt", missionText("Four", "coop=f1", "Four")}}));
    // This add-on is a pack by its name, so its entries are what is turned down: one lies in a
    // folder below missions, the other does not end in .txt.
    writeFileAt(root + QStringLiteral("/left4dead/ADDONS/five.vpk"),
                vpkPack({{"missions/sub/five.txt", missionText("Five", "coop=f1", "Five")},
                         {"missions/five.cfg", missionText("Five", "coop=f1", "Five")}}));
    // The file names keep the letter case they were stored with, although matching ignores it.
    // "Four" and "Five" must not appear.
    QCOMPARE(campaigns(readGameContent(QDir(root))),
             QStringList({"One (missions/One.TXT)", "Two (MISSIONS/two.Txt)",
                          "Three (missions/three.txt)"}));
}

// A mission file of the game's own found again along the search path is not
// read again: the pack's copy counts, then the first content folder's.
void MissionSourcesTest::gameCopiesReadOnce()
{
    const GameFolder game;
    const QString root = game.path();
    // The search path is left4dead_dlc3 first, then the folder of gameinfo.txt itself, which is
    // left4dead.
    writeFileAt(root + QStringLiteral("/left4dead/gameinfo.txt"),
                gameInfoText({"left4dead_dlc3", "|gameinfo_path|."}));
    writeFileAt(root + QStringLiteral("/left4dead_dlc3/missions/river.txt"),
                missionText("River", "coop=r1", "River (dlc3)"));
    // Differs from the copy in left4dead_dlc3 only by letter case and still has to count as the
    // same file. The display titles tell which copy was read.
    writeFileAt(root + QStringLiteral("/left4dead/missions/RIVER.txt"),
                missionText("River", "coop=r1", "River (left4dead)"));
    writeFileAt(root + QStringLiteral("/left4dead/missions/farm.txt"),
                missionText("Farm", "coop=f1", "Farm (loose)"));
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
                 vpkPackBytes({{"missions/farm.txt", missionText("Farm", "coop=f1", "Farm (pack)"),
                                0, 0}}),
                 true);
    // An add-on is a campaign of its own whatever its file is named.
    writeAddon(root, QStringLiteral("farm.vpk"),
               {{"missions/farm.txt", missionText("Farm", "coop=f1", "Farm (add-on)")}});

    const GameContent content = readGameContent(QDir(root));
    QCOMPARE(campaigns(content),
             QStringList({"Farm (pack) (missions/farm.txt)", "River (dlc3) (missions/river.txt)",
                          "Farm (add-on) (missions/farm.txt)"}));
    // A file that was passed over stays listed in its source, with readBefore naming the pack or
    // folder whose copy counted. The add-on's farm.txt must not show up here, as it repeats
    // nothing.
    QStringList readBefore;
    for (const MissionSource &source : content.sources) {
        for (const MissionFileReading &file : source.missions) {
            if (!file.readBefore.isEmpty())
                readBefore.append(file.path + QStringLiteral(" in ")
                                  + QDir(root).relativeFilePath(file.readBefore));
        }
    }
    QCOMPARE(readBefore,
             QStringList({"missions/farm.txt in left4dead/pak01_dir.vpk",
                          "missions/RIVER.txt in left4dead_dlc3/missions"}));
}

void MissionSourcesTest::missionFilesPerSourceAreBounded()
{
    const GameFolder game;
    const QString root = game.path();
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 40; ++i) {
        // Two digits, so that name order is number order: unpadded, m10 would sort before m2 and
        // the last file within the limit would be another one.
        const QString name = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
        files.insert(QStringLiteral("missions/%1.txt").arg(name),
                     missionText(name, "coop=" + name, name));
        writeFileAt(root + QStringLiteral("/left4dead/missions/%1.txt").arg(name),
                    missionText(name, "coop=" + name, name));
    }
    writeAddon(root, QStringLiteral("many.vpk"), files);
    const GameContent content = readGameContent(QDir(root));
    int read = 0;
    for (const MissionSource &source : content.sources) {
        // A source that is not there has no files to count, so the checks below would fail on it.
        if (!source.found)
            continue;
        // With m31 as the last file read, m00 to m31 make 32 files, and the other 8 of the 40 are
        // counted as left out.
        QCOMPARE(source.missions.size(), missionFilesPerSource);
        QCOMPARE(source.missionsLeftOut, 40 - missionFilesPerSource);
        // The first in name order.
        QCOMPARE(source.missions.last().path, QStringLiteral("missions/m31.txt"));
        ++read;
    }
    // The loose folder and the add-on, each with a limit of its own. Without this count the test
    // would pass even if no source had been found.
    QCOMPARE(read, 2);
}

void MissionSourcesTest::englishTextsFirstFound_data()
{
    QTest::addColumn<QStringList>("places"); // "folder/pack" or "folder/loose", in writing order
    QTest::addColumn<QString>("shown");
    QTest::newRow("loose") << QStringList("left4dead/loose") << "left4dead/loose";
    QTest::newRow("in the pack") << QStringList("left4dead/pack") << "left4dead/pack";
    QTest::newRow("the pack before loose")
            << QStringList({"left4dead/loose", "left4dead/pack"}) << "left4dead/pack";
    // The order of the folders outranks the kind of source: a loose file in the first folder wins
    // over a pack in the second.
    QTest::newRow("the first content folder first")
            << QStringList({"left4dead/pack", "left4dead_dlc3/loose"}) << "left4dead_dlc3/loose";
    // With no texts to look "#QV_Title" up in, the mission's own name is shown instead of the bare
    // token.
    QTest::newRow("none") << QStringList() << "Title";
}

// Each English file translates QV_Title to its own place, such as "left4dead/pack", so the title
// shown tells which file was used.
void MissionSourcesTest::englishTextsFirstFound()
{
    QFETCH(QStringList, places);
    QFETCH(QString, shown);
    const GameFolder game;
    const QString root = game.path();
    writeFileAt(root + QStringLiteral("/left4dead/gameinfo.txt"),
                gameInfoText({"left4dead_dlc3", "|gameinfo_path|."}));
    // Made for every row, so that the first folder of the search path exists even when the row
    // puts nothing in it.
    QDir().mkpath(root + QStringLiteral("/left4dead_dlc3"));
    QList<VpkPackFile> pack
            = {{"missions/a.txt", missionText("Title", "coop=a1", "#QV_Title"), 0, -1}};
    for (const QString &place : places) {
        const QString folder = place.section(u'/', 0, 0);
        const QByteArray texts = englishTexts({{"QV_Title", place}});
        // Only left4dead has a pack here. Its entries are gathered and written once after the
        // loop, together with the mission file; all other texts become loose files.
        if (place.endsWith(u"/pack") && folder == u"left4dead")
            pack.append({"resource/left4dead_english.txt", texts, 0, 0});
        else
            writeFileAt(root + u'/' + folder + QStringLiteral("/resource/left4dead_english.txt"),
                        texts);
    }
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("pak01"), vpkPackBytes(pack),
                 true);
    QCOMPARE(campaigns(readGameContent(QDir(root))),
             QStringList(shown + QStringLiteral(" (missions/a.txt)")));
}

// gameinfo.txt may name folders outside the game folder; they are not read.
void MissionSourcesTest::contentFoldersOutsideAreNotRead()
{
    const TemporaryFolder outside;
    // A complete mission file in the usual place, so that it would give a campaign if its folder
    // were read.
    writeFileAt(outside.filePath(QStringLiteral("game/missions/out.txt")),
                missionText("Out", "coop=o1", "Outside"));
    const GameFolder game;
    // The outside folder is named twice, by a relative path that leads out of the game folder and
    // by its full path. The valid entry comes last, so reading has to go on after the refused
    // ones.
    writeFileAt(game.path() + QStringLiteral("/left4dead/gameinfo.txt"),
                gameInfoText({QDir(game.path()).relativeFilePath(outside.filePath("game")),
                              outside.filePath(QStringLiteral("game")), "|gameinfo_path|."}));
    writeFileAt(game.path() + QStringLiteral("/left4dead/missions/in.txt"),
                missionText("In", "coop=i1", "Inside"));
    const GameContent content = readGameContent(QDir(game.path()));
    // Refused folders are left out of the list itself, not merely found to be empty.
    QCOMPARE(content.contentFolders, QStringList("left4dead"));
    QCOMPARE(campaigns(content), QStringList("Inside (missions/in.txt)"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(MissionSourcesTest)
#include "tst_missionsources.moc"
