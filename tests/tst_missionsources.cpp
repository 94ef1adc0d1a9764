// SPDX-License-Identifier: MIT
// The sources of mission files in a game folder, without a window: which
// files are read, in which order, how many, and where the game's texts are
// taken from.
#include "catalogue/missionsources.h"

#include "coresupport.h"
#include "missionsupport.h"
#include "vpkpack.h"

#include <QFileInfo>
#include <QTest>

// The campaigns of the game folder as "title (file)".
static QStringList campaigns(const GameContent &content)
{
    // The names keep the order of catalogueMissions(), so one comparison checks the titles, the
    // files and the order of the campaigns together.
    QStringList names;
    for (const CatalogueMission &mission : catalogueMissions(content))
        names.append(mission.title + QStringLiteral(" (") + mission.file + u')');
    return names;
}

// Each test lays out a game folder of its own on disk, reads it with readGameContent() and
// compares what came out. No state passes from one test to the next.
class MissionSourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void namesIgnoreLetterCase();
    void gameCopiesReadOnce();
    void missionFilesPerSourceAreBounded();
    void anAddonInParts();
    // Qt Test does not run a slot ending in _data as a test: it calls it first to fill the table,
    // then runs the test of the same name once for each row.
    void englishTextsFirstFound_data();
    void englishTextsFirstFound();
    void titlesInTheGamesLanguage_data();
    void titlesInTheGamesLanguage();
    void contentFoldersOutsideAreNotRead();
};

// Upper and lower case are mixed in folders, endings and pack entries. This matters on file
// systems that tell the cases apart, where a lookup by one fixed spelling would find nothing.
void MissionSourcesTest::namesIgnoreLetterCase()
{
    const GameFolder game;
    const QString root = game.path();
    writeFile(root + QStringLiteral("/left4dead/Missions/One.TXT"),
              missionText("One", "coop=o1", "One"));
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("PAK01"),
                 vpkPackBytes({{"MISSIONS/two.Txt", missionText("Two", "coop=t1", "Two"), 0, 0}}),
                 true);
    // The pack is written with lower-case endings, so both of its files are renamed afterwards. A
    // rename that fails ends the test here, before it could pass on the ordinary names.
    QVERIFY(QFile::rename(root + QStringLiteral("/left4dead/PAK01_dir.vpk"),
                          root + QStringLiteral("/left4dead/PAK01_DIR.VPK")));
    QVERIFY(QFile::rename(root + QStringLiteral("/left4dead/PAK01_000.vpk"),
                          root + QStringLiteral("/left4dead/PAK01_000.VPK")));
    writeFile(root + QStringLiteral("/left4dead/ADDONS/three.VpK"),
              vpkPack({{"missions/three.txt", missionText("Three", "coop=h1", "Three")}}));
    // Neither a mission file nor a pack by its name.
    writeFile(root + QStringLiteral("/left4dead/Missions/notes.md"),
              missionText("Four", "coop=f1", "Four"));
    // The bytes are those of a proper pack, so only the ending .zip keeps this one out.
    writeFile(root + QStringLiteral("/left4dead/ADDONS/four.vpk.zip"),
              vpkPack({{"missions/four.txt", missionText("Four", "coop=f1", "Four")}}));
    // This pack does count, but neither of its entries does: the first lies in a folder below
    // missions/, the second does not end in .txt.
    writeFile(root + QStringLiteral("/left4dead/ADDONS/five.vpk"),
              vpkPack({{"missions/sub/five.txt", missionText("Five", "coop=f1", "Five")},
                       {"missions/five.cfg", missionText("Five", "coop=f1", "Five")}}));
    // The file's own spelling is kept in the result. A loose file gets "missions/" in lower case
    // before it although the folder on disk is "Missions", while a pack's entry keeps its whole
    // path as stored.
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
    // The order of this list is the search order: left4dead_dlc3 comes before the folder that
    // holds gameinfo.txt, which is left4dead itself.
    writeFile(root + QStringLiteral("/left4dead/gameinfo.txt"),
              gameInfoText({"left4dead_dlc3", "|gameinfo_path|."}));
    writeFile(root + QStringLiteral("/left4dead_dlc3/missions/river.txt"),
              missionText("River", "coop=r1", "River (dlc3)"));
    // Differs from the copy in left4dead_dlc3 by letter case alone and must still count as the
    // same file. The titles name the place of each copy, so the result shows which one was read.
    writeFile(root + QStringLiteral("/left4dead/missions/RIVER.txt"),
              missionText("River", "coop=r1", "River (left4dead)"));
    writeFile(root + QStringLiteral("/left4dead/missions/farm.txt"),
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
    // readBefore names the place whose copy counted and is empty for a file that was read itself.
    // Collecting the filled ones shows that the later copies are still listed under their sources,
    // not dropped silently.
    QStringList readBefore;
    for (const MissionSource &source : content.sources) {
        for (const MissionFileReading &file : source.missions) {
            if (!file.readBefore.isEmpty())
                readBefore.append(file.path + QStringLiteral(" in ")
                                  + QDir(root).relativeFilePath(file.readBefore));
        }
    }
    // The add-on's farm.txt is missing here because it is no copy of the game's file, even though
    // the path is the same.
    QCOMPARE(readBefore,
             QStringList({"missions/farm.txt in left4dead/pak01_dir.vpk",
                          "missions/RIVER.txt in left4dead_dlc3/missions"}));
}

// The limit holds for each source by itself, not for the whole folder: the same 40 files are put
// in the loose folder and in an add-on, and both must be cut at the same place.
void MissionSourcesTest::missionFilesPerSourceAreBounded()
{
    const GameFolder game;
    const QString root = game.path();
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 40; ++i) {
        // Two digits make the order of names the order of numbers, m00 to m39. Without the leading
        // zero m10 would sort before m2, and the last file read would be another one.
        const QString name = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
        files.insert(QStringLiteral("missions/%1.txt").arg(name),
                     missionText(name, "coop=" + name, name));
        writeFile(root + QStringLiteral("/left4dead/missions/%1.txt").arg(name),
                  missionText(name, "coop=" + name, name));
    }
    writeAddon(root, QStringLiteral("many.vpk"), files);
    const GameContent content = readGameContent(QDir(root));
    int read = 0;
    for (const MissionSource &source : content.sources) {
        // The list of sources can also hold places that do not exist in this folder. They have no
        // files and would fail the counts below.
        if (!source.found)
            continue;
        QCOMPARE(source.missions.size(), missionFilesPerSource);
        // With m31 as the last file read, m00 to m31 are 32 files, and 40 - 32 = 8 are left out.
        // Changing missionFilesPerSource means changing the name expected below as well.
        QCOMPARE(source.missionsLeftOut, 40 - missionFilesPerSource);
        // The first in name order.
        QCOMPARE(source.missions.last().path, QStringLiteral("missions/m31.txt"));
        ++read;
    }
    // Makes sure the checks in the loop ran at all: once for the loose folder and once for the
    // add-on.
    QCOMPARE(read, 2);
}

// An add-on in parts is one pack: its numbered archives are read as its
// data, not as packs of their own; a pack named like an archive without its
// _dir file is one.
void MissionSourcesTest::anAddonInParts()
{
    const GameFolder game;
    const QString addons = game.path() + QStringLiteral("/left4dead/addons");
    QDir().mkpath(addons);
    writeVpkPack(addons, QStringLiteral("Big"),
                 vpkPackBytes({{"missions/big.txt", missionText("Big", "coop=b1", "Big"), 0, 0},
                               {"maps/b1.bsp", "a map", 0, 1}}),
                 true);
    writeFile(addons + QStringLiteral("/lone_000.vpk"),
              vpkPack({{"missions/lone.txt", missionText("Lone", "coop=l1", "Lone")}}));
    const GameContent content = readGameContent(QDir(game.path()));
    QStringList packs;
    for (const MissionSource &source : content.sources) {
        if (source.kind == MissionSourceKind::AddonPack)
            packs.append(QFileInfo(source.path).fileName());
    }
    // Big's numbered archives are not in the list, only its _dir file. lone_000.vpk is listed
    // because there is no lone_dir.vpk that it could belong to.
    QCOMPARE(packs, QStringList({"Big_dir.vpk", "lone_000.vpk"}));
    QCOMPARE(campaigns(content),
             QStringList({"Big (missions/big.txt)", "Lone (missions/lone.txt)"}));
}

void MissionSourcesTest::englishTextsFirstFound_data()
{
    QTest::addColumn<QStringList>("places"); // "folder/pack" or "folder/loose", in writing order
    QTest::addColumn<QString>("shown");
    QTest::newRow("loose") << QStringList("left4dead/loose") << "left4dead/loose";
    QTest::newRow("in the pack") << QStringList("left4dead/pack") << "left4dead/pack";
    // The loose file is written first and still loses, so the order of writing plays no part.
    QTest::newRow("the pack before loose")
            << QStringList({"left4dead/loose", "left4dead/pack"}) << "left4dead/pack";
    // The order of content folders weighs more than pack before loose, which decides only within
    // one folder.
    QTest::newRow("the first content folder first")
            << QStringList({"left4dead/pack", "left4dead_dlc3/loose"}) << "left4dead_dlc3/loose";
    // Without any texts the token #QV_Title has nothing to stand for, and the campaign shows
    // "Title" instead of the raw token.
    QTest::newRow("none") << QStringList() << "Title";
}

void MissionSourcesTest::englishTextsFirstFound()
{
    QFETCH(QStringList, places);
    QFETCH(QString, shown);
    const GameFolder game;
    const QString root = game.path();
    writeFile(root + QStringLiteral("/left4dead/gameinfo.txt"),
              gameInfoText({"left4dead_dlc3", "|gameinfo_path|."}));
    // Made in every row, so that the search path names an existing folder even when the row puts
    // no texts there.
    QDir().mkpath(root + QStringLiteral("/left4dead_dlc3"));
    QList<VpkPackFile> pack
            = {{"missions/a.txt", missionText("Title", "coop=a1", "#QV_Title"), 0, -1}};
    for (const QString &place : places) {
        const QString folder = place.section(u'/', 0, 0);
        // The text of the token is the place it was written to, so the title shown tells which
        // file was used.
        const QByteArray texts = englishTexts({{"QV_Title", place}});
        // Only left4dead gets a pack in this test. A place in any other folder is written as a
        // loose file.
        if (place.endsWith(u"/pack") && folder == u"left4dead")
            pack.append({"resource/left4dead_english.txt", texts, 0, 0});
        else
            writeFile(root + u'/' + folder + QStringLiteral("/resource/left4dead_english.txt"),
                      texts);
    }
    // Has to come after the loop, which may still add the texts to the pack's entries.
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("pak01"), vpkPackBytes(pack),
                 true);
    QCOMPARE(campaigns(readGameContent(QDir(root))),
             QStringList(shown + QStringLiteral(" (missions/a.txt)")));
}

using TextFiles = QMap<QString, QByteArray>;

void MissionSourcesTest::titlesInTheGamesLanguage_data()
{
    // The files of texts beside the English ones, by "FOLDER/PATH" (loose in
    // the content folder) or "FOLDER/pack:PATH" (in its pak01_dir.vpk).
    QTest::addColumn<QString>("language");
    QTest::addColumn<TextFiles>("files");
    QTest::addColumn<QStringList>("titles"); // the campaign's, then its chapters'

    // Escaped bytes read by fromUtf8() give the same text whatever encoding the compiler assumes
    // for this source.
    const QString harbor = QString::fromUtf8("\xd0\x93\xd0\xb0\xd0\xb2\xd0\xb0\xd0\xbd\xd1\x8c");
    const QString pier = QString::fromUtf8("\xd0\x9f\xd0\xb8\xd1\x80\xd1\x81");
    // QV_One is left out on purpose of the rows: the first chapter must then show the English
    // "Docks" between Russian titles, so the fallback works token by token and not file by file.
    const QMap<QString, QString> russian = {{"QV_Title", harbor}, {"QV_Two", pier}};
    const QByteArray russianTexts = gameTexts(QStringLiteral("Russian"), russian);
    const QString loose = QStringLiteral("left4dead/resource/left4dead_russian.txt");
    // English: the title, the first and second chapter; no chapter has a third text.
    const QStringList english = {"Harbor", "Docks", "Bridge", "c3"};
    const QStringList inRussian = {harbor, "Docks", pier, "c3"};

    QTest::newRow("loose, UTF-16") << "russian" << TextFiles {{loose, russianTexts}} << inRussian;
    QTest::newRow("loose, UTF-8") << "russian"
                                  << TextFiles {{loose,
                                                 gameTexts(QStringLiteral("Russian"), russian,
                                                           QStringConverter::Utf8)}}
                                  << inRussian;
    QTest::newRow("in the pack") << "russian"
                                 << TextFiles {{"left4dead/pack:resource/left4dead_russian.txt",
                                                russianTexts}}
                                 << inRussian;
    // The loose file holds a different title, "Loose", which would show up if it were preferred.
    QTest::newRow("the pack's before the loose file")
            << "russian"
            << TextFiles {{"left4dead/pack:resource/left4dead_russian.txt", russianTexts},
                          {loose, gameTexts(QStringLiteral("Russian"), {{"QV_Title", "Loose"}})}}
            << inRussian;
    QTest::newRow("the first content folder's")
            << "russian"
            << TextFiles {{"left4dead_dlc3/resource/left4dead_russian.txt", russianTexts},
                          {"left4dead/pack:resource/left4dead_russian.txt",
                           gameTexts(QStringLiteral("Russian"), {{"QV_Title", "Later"}})}}
            << inRussian;
    QTest::newRow("a file name in capitals")
            << "russian" << TextFiles {{"left4dead/resource/LEFT4DEAD_Russian.TXT", russianTexts}}
            << inRussian;
    QTest::newRow("the language in capitals")
            << "RUSSIAN" << TextFiles {{loose, russianTexts}} << inRussian;
    // A text is found even if English lacks the token, so the lookup cannot start from the English
    // tokens alone.
    QTest::newRow("a token only the language has")
            << "russian"
            << TextFiles {{loose, gameTexts(QStringLiteral("Russian"), {{"QV_Three", pier}})}}
            << QStringList({"Harbor", "Docks", "Bridge", pier});
    // An empty text counts as a missing one; otherwise the campaign would be shown without a
    // title.
    QTest::newRow("an empty text: the English one")
            << "russian"
            << TextFiles {{loose,
                           gameTexts(QStringLiteral("Russian"),
                                     {{"QV_Title", ""}, {"QV_Two", pier}})}}
            << QStringList({"Harbor", "Docks", pier, "c3"});
    const QString chinese = QString::fromUtf8("\xe6\xb8\xaf\xe5\x8f\xa3");
    const QString korean = QString::fromUtf8("\xed\x95\xad\xea\xb5\xac");
    QTest::newRow("schinese") << "schinese"
                              << TextFiles {{"left4dead/resource/left4dead_schinese.txt",
                                             gameTexts(QStringLiteral("SChinese"),
                                                       {{"QV_Title", chinese}})}}
                              << QStringList({chinese, "Docks", "Bridge", "c3"});
    QTest::newRow("koreana") << "koreana"
                             << TextFiles {{"left4dead/resource/left4dead_koreana.txt",
                                            gameTexts(QStringLiteral("Koreana"),
                                                      {{"QV_Title", korean}})}}
                             << QStringList({korean, "Docks", "Bridge", "c3"});
    // The language's file counts only as text throughout; else English.
    QTest::newRow("a language without its texts")
            << "french" << TextFiles {{loose, russianTexts}} << english;
    // These bytes are not valid UTF-8, so the whole file is passed over and no garbled title
    // appears.
    QTest::newRow("texts in Windows-1251")
            << "russian"
            << TextFiles {{loose,
                           "\"lang\" { \"Tokens\" { \"QV_Title\" \"\xc3\xe0\xe2\xe0\xed\xfc\" } }"}}
            << english;
    // mid(2) cuts off the two bytes of the mark and leaves the rest as it was.
    QTest::newRow("texts in UTF-16 without a byte-order mark")
            << "russian" << TextFiles {{loose, russianTexts.mid(2)}} << english;
    // The padding alone is as long as the limit, so the file exceeds it by the length of
    // russianTexts.
    QTest::newRow("texts over the size limit")
            << "russian" << TextFiles {{loose, russianTexts + QByteArray(textTokensSizeLimit, ' ')}}
            << english;
    // 40 bytes of UTF-16 are the mark and 19 characters.
    QTest::newRow("a texts file cut before its tokens")
            << "russian" << TextFiles {{loose, russianTexts.left(40)}} << english;
    // The language becomes part of a file name, as in left4dead_russian.txt, so a value with
    // slashes and dots is expected to have no effect.
    QTest::newRow("a language that is no name")
            << "russian/../russian" << TextFiles {{loose, russianTexts}} << english;
}

void MissionSourcesTest::titlesInTheGamesLanguage()
{
    QFETCH(QString, language);
    // The alias is needed here: the comma in QMap<QString, QByteArray> would split the macro's
    // arguments.
    QFETCH(TextFiles, files);
    QFETCH(QStringList, titles);
    const GameFolder game;
    const QString root = game.path();
    writeFile(root + QStringLiteral("/left4dead/gameinfo.txt"),
              gameInfoText({"left4dead_dlc3", "|gameinfo_path|."}));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/left4dead_dlc3")));
    writeFile(root + QStringLiteral("/left4dead/resource/left4dead_english.txt"),
              englishTexts({{"QV_Title", "Harbor"}, {"QV_One", "Docks"}, {"QV_Two", "Bridge"}}));
    QList<VpkPackFile> pack = {
            {"missions/a.txt",
             missionText("Harbor", "coop=c1:#QV_One,c2:#QV_Two,c3:#QV_Three", "#QV_Title"), 0, -1}};
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        // "/pack:" is six characters long. In "left4dead/pack:resource/x.txt" it is found at 9, so
        // sliced(15) gives "resource/x.txt". The folder before it is not used: these entries go
        // into left4dead's pack.
        const qsizetype inPack = file.key().indexOf(QLatin1String("/pack:"));
        if (inPack < 0)
            writeFile(root + u'/' + file.key(), *file);
        else
            pack.append({file.key().sliced(inPack + 6), *file, 0, 0});
    }
    writeVpkPack(root + QStringLiteral("/left4dead"), QStringLiteral("pak01"), vpkPackBytes(pack),
                 true);
    // The kind of pack entries is spelled out only because the language follows it in the argument
    // list.
    const QList<CatalogueMission> missions
            = catalogueMissions(readGameContent(QDir(root), PackEntries::Missions, language));
    // Must stay before the next line: first() may not be called on an empty list, and a failed
    // comparison leaves the test here.
    QCOMPARE(missions.size(), 1);
    // The mission has only a coop mode, so the first list of chapter titles is that mode's: one
    // title for the campaign and three for c1, c2 and c3.
    QCOMPARE(QStringList(missions.first().title) + missions.first().chapterTitles.first(), titles);
}

// gameinfo.txt may name folders outside the game folder; they are not read.
void MissionSourcesTest::contentFoldersOutsideAreNotRead()
{
    const TemporaryFolder outside;
    writeFile(outside.filePath(QStringLiteral("game/missions/out.txt")),
              missionText("Out", "coop=o1", "Outside"));
    const GameFolder game;
    // The outside folder is named twice, relative to the game folder and by its absolute path,
    // since either form could lead out. The game's own folder comes last and must survive the
    // other two being dropped.
    writeFile(game.path() + QStringLiteral("/left4dead/gameinfo.txt"),
              gameInfoText({QDir(game.path()).relativeFilePath(outside.filePath("game")),
                            outside.filePath(QStringLiteral("game")), "|gameinfo_path|."}));
    writeFile(game.path() + QStringLiteral("/left4dead/missions/in.txt"),
              missionText("In", "coop=i1", "Inside"));
    const GameContent content = readGameContent(QDir(game.path()));
    // Checked apart from the campaigns: the outside folders must not even be listed as content
    // folders.
    QCOMPARE(content.contentFolders, QStringList("left4dead"));
    QCOMPARE(campaigns(content), QStringList("Inside (missions/in.txt)"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(MissionSourcesTest)
#include "tst_missionsources.moc"
