// SPDX-License-Identifier: MIT
// The plan of an install, without a file: which names may be written, which
// entries of an offer are a campaign and where each goes, what is left out.
#include "game/installplan.h"

#include "missionsupport.h"

#include <QTest>

Q_DECLARE_METATYPE(NameFault)

using AddonTitles = QMap<QString, QString>; // pack -> title
using EntryTexts = QMap<QString, QByteArray>; // launcher or mission file -> bytes

namespace {

// An offer written one entry a string: "path" a file, "path/" a folder,
// "path @link", "path @hard" and "path @device" the other kinds, and
// "path =SIZE" its size (default 10).
QList<OfferedEntry> offer(const QStringList &notation)
{
    QList<OfferedEntry> entries;
    for (QString text : notation) {
        OfferedEntry entry;
        entry.size = 10;
        if (const qsizetype at = text.lastIndexOf(QStringLiteral(" =")); at > 0) {
            entry.size = text.sliced(at + 2).toLongLong();
            text.truncate(at);
        }
        const std::pair<const char *, OfferedKind> kinds[] = {{" @link", OfferedKind::SymbolicLink},
                                                              {" @hard", OfferedKind::HardLink},
                                                              {" @device", OfferedKind::Other}};
        for (const auto &[marker, kind] : kinds) {
            if (text.endsWith(QLatin1String(marker))) {
                entry.kind = kind;
                text.chop(qstrlen(marker));
            }
        }
        if (text.endsWith(u'/') && text.size() > 1) {
            entry.kind = OfferedKind::Folder;
            text.chop(1);
        }
        entry.path = text;
        entries.append(entry);
    }
    return entries;
}

// The plan as lines: "Title in WHERE: TARGET, ..." for each campaign, then
// "left out PATH: REASON" for each entry left out.
QStringList planLines(const QList<OfferedEntry> &entries, const InstallPlan &plan)
{
    QStringList lines;
    for (const PlannedCampaign &campaign : plan.campaigns) {
        QStringList targets;
        for (const PlannedFile &file : campaign.files)
            targets.append(file.target);
        lines.append(campaign.title + QStringLiteral(" in ") + campaign.where + QStringLiteral(": ")
                     + targets.join(QStringLiteral(", ")));
    }
    for (const LeftOutEntry &left : plan.leftOut)
        lines.append(QStringLiteral("left out ") + entries.at(left.entry).path
                     + QStringLiteral(": ") + leftOutText(left));
    return lines;
}

const QByteArray campLauncher = "My Camp\ncooperative\nCamp Crew\nhttps://camp.example\n"
                                "mycamp.jpg\nThe Start\nc1\n";

} // namespace

class InstallPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void nameFaults_data();
    void nameFaults();
    void plans_data();
    void plans();
    void readsWhatThePlanNeeds();
    void bounds();
};

void InstallPlanTest::nameFaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<NameFault>("fault");
    const std::pair<const char *, NameFault> rows[] = {
            {"maps/c1.bsp", NameFault::None},
            {"./maps//c1.bsp", NameFault::None},
            {"console.txt", NameFault::None},
            {"COM0", NameFault::None},
            {"a..b/c", NameFault::None},
            {"", NameFault::Empty},
            {"./", NameFault::Empty},
            {"..", NameFault::ParentFolder},
            {"../evil.bsp", NameFault::ParentFolder},
            {"maps/../../evil.bsp", NameFault::ParentFolder},
            {"maps\\..\\..\\evil.bsp", NameFault::ParentFolder},
            {"/etc/passwd", NameFault::Rooted},
            {"\\Windows\\x.dll", NameFault::Rooted},
            {"C:/x.bsp", NameFault::Drive},
            {"c:x.bsp", NameFault::Drive},
            {"maps/a:b.bsp", NameFault::Colon},
            {"maps/x.bsp::$DATA", NameFault::Colon},
            {"maps/x\x01.bsp", NameFault::ControlCharacter},
            {"maps/x\n.bsp", NameFault::ControlCharacter},
            {"CON", NameFault::DeviceName},
            {"maps/con.txt", NameFault::DeviceName},
            {"Nul.bsp", NameFault::DeviceName},
            {"aux", NameFault::DeviceName},
            {"PRN.x.y", NameFault::DeviceName},
            {"COM1", NameFault::DeviceName},
            {"lpt9.bsp", NameFault::DeviceName},
            {"COM\u00b9", NameFault::DeviceName},
            {"maps/x.", NameFault::TrailingDotOrSpace},
            {"maps/x ", NameFault::TrailingDotOrSpace},
            {"maps. /x.bsp", NameFault::TrailingDotOrSpace},
            {"...", NameFault::TrailingDotOrSpace},
    };
    for (const auto &[path, fault] : rows)
        QTest::addRow("%s", path) << QString::fromUtf8(path) << fault;
}

void InstallPlanTest::nameFaults()
{
    QFETCH(QString, path);
    QFETCH(NameFault, fault);
    QCOMPARE(nameFault(path), fault);
}

void InstallPlanTest::plans_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<AddonTitles>("addons");
    QTest::addColumn<EntryTexts>("texts");
    QTest::addColumn<QStringList>("expected");

    const AddonTitles noAddons;
    const EntryTexts noTexts;
    QTest::newRow("an add-on and its readme")
            << QStringList({"frost.vpk", "readme.txt"}) << AddonTitles({{"frost.vpk", "Frostline"}})
            << noTexts
            << QStringList({"Frostline in left4dead/addons: left4dead/addons/frost.vpk",
                            "left out readme.txt: not game content"});
    QTest::newRow("a pack without a campaign")
            << QStringList({"textures.vpk"}) << noAddons << noTexts
            << QStringList("left out textures.vpk: a pack without a campaign the game reads");
    QTest::newRow("two add-ons in folders, the same name twice")
            << QStringList({"one/x.vpk", "two/X.vpk", "two/y.vpk"})
            << AddonTitles({{"one/x.vpk", "X"}, {"two/X.vpk", "X2"}, {"two/y.vpk", "Y"}}) << noTexts
            << QStringList(
                       {"X in left4dead/addons: left4dead/addons/x.vpk",
                        "Y in left4dead/addons: left4dead/addons/y.vpk",
                        "left out two/X.vpk: an earlier entry has its name, letter case ignored"});
    QTest::newRow("the game's own pack, as a whole game folder holds it")
            << QStringList({"left4dead/pak01_dir.vpk", "left4dead/pak01_000.vpk",
                            "left4dead/PAK01_001.VPK"})
            << AddonTitles({{"left4dead/pak01_dir.vpk", "No Mercy"}}) << noTexts
            << QStringList({"left out left4dead/pak01_dir.vpk: the game's own pack",
                            "left out left4dead/pak01_000.vpk: the game's own pack",
                            "left out left4dead/PAK01_001.VPK: the game's own pack"});
    QTest::newRow("a pack in parts")
            << QStringList({"big_000.vpk", "big_dir.vpk", "big_001.vpk", "other_000.vpk"})
            << AddonTitles({{"big_dir.vpk", "Big"}}) << noTexts
            << QStringList({"Big in left4dead/addons: left4dead/addons/big_dir.vpk, "
                            "left4dead/addons/big_000.vpk, left4dead/addons/big_001.vpk",
                            "left out other_000.vpk: a pack without a campaign the game reads"});
    QTest::newRow("loose content at the root, a launcher file and its picture")
            << QStringList({"maps/", "maps/c1.bsp", "Materials/camp/wall.vtf", "sound/s.wav",
                            "mycamp.launcher", "mycamp.jpg", "readme.txt", "setup.exe",
                            "screenshots/one.jpg"})
            << noAddons << EntryTexts({{"mycamp.launcher", campLauncher}})
            << QStringList({"My Camp in left4dead: left4dead/maps/c1.bsp, "
                            "left4dead/materials/camp/wall.vtf, left4dead/sound/s.wav, "
                            "left4dead/maps/mycamp.launcher, left4dead/maps/mycamp.jpg",
                            "left out readme.txt: not game content",
                            "left out setup.exe: not game content",
                            "left out screenshots/one.jpg: not game content"});
    QTest::newRow("one top folder holding left4dead, titled by its mission file")
            << QStringList({"Camp/left4dead/maps/a.bsp", "Camp/left4dead/missions/camp.txt",
                            "Camp/left4dead/addons/extra.vpk", "Camp/readme.txt"})
            << AddonTitles({{"Camp/left4dead/addons/extra.vpk", "Extra"}})
            << EntryTexts({{"Camp/left4dead/missions/camp.txt",
                            missionText("Camp", "coop=a", "Camp Title")}})
            << QStringList({"Camp Title in left4dead: left4dead/maps/a.bsp, "
                            "left4dead/missions/camp.txt",
                            "Extra in left4dead/addons: left4dead/addons/extra.vpk",
                            "left out Camp/readme.txt: not game content"});
    QTest::newRow("one top folder, no title: the folder's name")
            << QStringList({"Dunes/", "Dunes/maps/", "Dunes/maps/d1.bsp", "Dunes/maps/d1.nav"})
            << noAddons << noTexts
            << QStringList("Dunes in left4dead: left4dead/maps/d1.bsp, left4dead/maps/d1.nav");
    QTest::newRow("no map: no loose content")
            << QStringList({"materials/x.vtf", "maps/notes.txt"}) << noAddons << noTexts
            << QStringList({"left out materials/x.vtf: not game content",
                            "left out maps/notes.txt: not game content"});
    QTest::newRow("a map deeper than maps/ is no campaign")
            << QStringList({"maps/old/c1.bsp"}) << noAddons << noTexts
            << QStringList("left out maps/old/c1.bsp: not game content");
    QTest::newRow("hostile entries")
            << QStringList({"maps/good.bsp", "../evil.bsp", "maps/../../x.bsp", "/abs/x.bsp",
                            "C:/x.bsp", "maps/a:b.bsp", "maps/CON.bsp", "maps/x.bsp ",
                            "maps/link.bsp @link", "maps/hard.bsp @hard", "maps/fifo @device",
                            "Maps/GOOD.BSP"})
            << noAddons << noTexts
            << QStringList({"good in left4dead: left4dead/maps/good.bsp",
                            "left out ../evil.bsp: its name climbs out of its folder (\"..\")",
                            "left out maps/../../x.bsp: its name climbs out of its folder (\"..\")",
                            "left out /abs/x.bsp: its name is an absolute path",
                            "left out C:/x.bsp: its name starts with a drive",
                            "left out maps/a:b.bsp: its name holds a colon",
                            "left out maps/CON.bsp: its name is a device of Windows",
                            "left out maps/x.bsp : a name in it ends in a dot or a space",
                            "left out maps/link.bsp: a link", "left out maps/hard.bsp: a link",
                            "left out maps/fifo: not a file",
                            "left out Maps/GOOD.BSP: an earlier entry has its name, letter case "
                            "ignored"});
    QTest::newRow("a launcher file's picture that climbs out stays out")
            << QStringList({"maps/c1.bsp", "evil.launcher", "x.jpg"}) << noAddons
            << EntryTexts({{"evil.launcher", "Evil\ncooperative\n\n\n../x.jpg\nT\nc1\n"}})
            << QStringList(
                       {"Evil in left4dead: left4dead/maps/c1.bsp, left4dead/maps/evil.launcher",
                        "left out x.jpg: not game content"});
}

void InstallPlanTest::plans()
{
    QFETCH(QStringList, entries);
    QFETCH(AddonTitles, addons);
    QFETCH(EntryTexts, texts);
    QFETCH(QStringList, expected);
    const QList<OfferedEntry> offered = offer(entries);
    QHash<qsizetype, EntryContents> contents;
    for (const qsizetype i : entriesToRead(offered)) {
        EntryContents read;
        if (addons.contains(offered.at(i).path))
            read.addonTitle = addons.value(offered.at(i).path);
        read.text = texts.value(offered.at(i).path);
        contents.insert(i, read);
    }
    const InstallPlan plan = planInstall(offered, contents);
    QCOMPARE(planLines(offered, plan), expected);
    QVERIFY(!plan.tooLarge);
}

// Only the packs, the launcher files beside the content and the mission
// files in its missions folder are read, never a map or a readme.
void InstallPlanTest::readsWhatThePlanNeeds()
{
    const QList<OfferedEntry> offered
            = offer({"Camp/maps/c1.bsp", "Camp/camp.launcher", "Camp/missions/camp.txt",
                     "Camp/missions/deeper/x.txt", "Camp/readme.txt", "Camp/addon.VPK",
                     "Camp/other.launcher/", "Camp/link.vpk @link", "Camp/../evil.vpk"});
    QCOMPARE(entriesToRead(offered), QList<qsizetype>({1, 2, 5}));
}

// Too many entries, or too many bytes: nothing is installed.
void InstallPlanTest::bounds()
{
    QList<OfferedEntry> many(installEntriesLimit + 1, OfferedEntry {QStringLiteral("maps/a.bsp")});
    QVERIFY(planInstall(many, {}).tooLarge);
    many.resize(installEntriesLimit);
    QVERIFY(!planInstall(many, {}).tooLarge);

    const QString half = QString::number(installBytesLimit / 2);
    QVERIFY(!planInstall(offer({"maps/a.bsp =" + half, "maps/b.bsp =" + half}), {}).tooLarge);
    QVERIFY(planInstall(offer({"maps/a.bsp =" + half, "maps/b.bsp =" + half, "maps/c.bsp =1"}), {})
                    .tooLarge);
}

QTEST_GUILESS_MAIN(InstallPlanTest)
#include "tst_installplan.moc"
