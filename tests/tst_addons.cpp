// SPDX-License-Identifier: MIT
// The catalogue's sources beside launcher files, seen from the window: the
// game's own campaigns in its content folders' packs and missions folders,
// and the add-on packs; their order, rows, boxes and launch; and bad packs
// and mission files, each left out with every other campaign still listed,
// as quorvane-check says.
#include "tst_addons.h"

#include "missionsupport.h"
#include "testsupport.h"
#include "vpkpack.h"
#include "widget.h"

#include "checkcommand.h"

#include "catalogue/widget_campaignrows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>
#include <QtEndian>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Launcher files, the game's own campaigns in two content folders (a pack
// with an archive, loose files) with English texts, and three add-ons.
static void writeSources(const GameFolder &game)
{
    const QString root = game.path();
    game.writeMapsFile(
            QStringLiteral("zeta.launcher"),
            "Zeta Run\ncooperative\nZ Crew\nhttps://zeta.example\nzeta.png\nZ1\nzr_one\n");
    game.writeMapsFile(QStringLiteral("alpha.launcher"),
                       "Alpha Line\nversus\nA Crew\n\n\nA1\nal_one\nA2\nal_two\n");
    writeFile(root + QStringLiteral("/left4dead/gameinfo.txt"),
              gameInfoText({"left4dead_dlc1", "|gameinfo_path|.", "hl2"}));
    writeFile(root + QStringLiteral("/left4dead/resource/left4dead_english.txt"),
              englishTexts({{"QV_Orchard", "Orchard Siege"}, {"QV_Orchard_Gate", "The Gate"}}));
    writeVpkPack(
            root + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
            vpkPackBytes({{"missions/orchard.txt",
                           missionText("Orchard",
                                       "coop=or_gate:#QV_Orchard_Gate,or_barn;"
                                       "versus=or_gate_vs,or_barn_vs",
                                       "#QV_Orchard", "Orchard Crew", "https://orchard.example"),
                           16, 0},
                          {"missions/beacon.txt",
                           missionText("Beacon", "coop=bp_one", "beacon point"), 0, -1}}),
            true);
    writeFile(root + QStringLiteral("/left4dead/missions/canal.txt"),
              missionText("Canal", "survival=cs_lock", "Canal Street"));
    writeFile(root + QStringLiteral("/left4dead_dlc1/missions/dunes.txt"),
              missionText("Dunes", "coop=du_one,du_two", "Dunes", "Sand Crew"));
    const QByteArray ferry
            = missionText("Ferry",
                          "coop=fc_landing:The Landing,fc_dock:The Dock,fc_cross;"
                          "versus=fc_vs_landing",
                          "Ferry Crossing", "River Mappers", "https://ferry.example");
    writeAddon(root, QStringLiteral("b_ferry.VPK"), addonFiles(QStringLiteral("ferry.txt"), ferry));
    writeAddon(root, QStringLiteral("c_ferry2.vpk"),
               addonFiles(QStringLiteral("ferry2.txt"),
                          missionText("Ferry2", "coop=f2_one", "Ferry Crossing", "Other Crew")));
    writeAddon(root, QStringLiteral("a_mill.vpk"),
               addonFiles(QStringLiteral("mill.txt"),
                          missionText("Mill", "coop=mr_one;survival=mr_surv", "mill Road")));
}

static const Widget &widgetOf(const StartedWindow &started)
{
    return static_cast<const Widget &>(started.window());
}

// The report of quorvane-check on `arguments`, a line each.
QStringList checkLines(const QStringList &arguments, int *status)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int exit = runCheck(arguments, outStream, errStream);
    if (status)
        *status = exit;
    outStream.flush();
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// Clicks the row at the first step's path, then each step's radio button by
// its caption's start, then Launch; reports when the press returns.
static int launchAction(const QString &mode, Widget &window)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    const QStringList steps = mode.split(u'|');
    QTreeWidgetItem *row = findRow(tree, steps.first());
    if (!row) {
        reportToParent(QStringLiteral("no row ") + steps.first());
        return 1;
    }
    tree->expandAll();
    clickRow(tree, row);
    for (const QString &step : steps.mid(1))
        QTest::mouseClick(window.findChild<QRadioButton *>(step + QStringLiteral("RadioButton")),
                          Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")),
                      Qt::LeftButton);
    reportToParent(QStringLiteral("open"));
    return 0;
}

void AddonsTest::sourcesInOrder()
{
    const GameFolder game;
    writeSources(game);
    const StartedWindow started(game.path());
    QCOMPARE(started.catcher().boxes().size(), 0);
    const QString orchard = QStringLiteral("Orchard Crew|https://orchard.example|");
    const QString ferry = QStringLiteral("River Mappers|https://ferry.example|");
    QCOMPARE(treeLines(started.tree()),
             QStringList({
                     "Cooperative",
                     "  Zeta Run|Z Crew|https://zeta.example|zeta.png|zr_one",
                     "  beacon point||||bp_one",
                     "  Dunes|Sand Crew||",
                     "    du_one|Sand Crew|||du_one",
                     "    du_two|Sand Crew|||du_two",
                     "  Orchard Siege|" + orchard,
                     "    The Gate|" + orchard + "|or_gate",
                     "    or_barn|" + orchard + "|or_barn",
                     "  Ferry Crossing|" + ferry,
                     "    The Landing|" + ferry + "|fc_landing",
                     "    The Dock|" + ferry + "|fc_dock",
                     "    fc_cross|" + ferry + "|fc_cross",
                     "  Ferry Crossing|Other Crew|||f2_one",
                     "  mill Road||||mr_one",
                     "Versus",
                     "  Alpha Line|A Crew||",
                     "    A1|A Crew|||al_one",
                     "    A2|A Crew|||al_two",
                     "  Orchard Siege|" + orchard,
                     "    or_gate_vs|" + orchard + "|or_gate_vs",
                     "    or_barn_vs|" + orchard + "|or_barn_vs",
                     "  Ferry Crossing|" + ferry + "|fc_vs_landing",
                     "Survival",
                     "  Canal Street||||cs_lock",
                     "  mill Road||||mr_surv",
             }));
}

void AddonsTest::titlesInTheGamesLanguage_data()
{
    // The manifest beside the game and its Russian texts: "|" a FIFO, "huge"
    // a file of 100 MB; none when null.
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QByteArray>("texts");
    QTest::addColumn<QString>("title");

    const QString siege = QString::fromUtf8("\xd0\x9e\xd1\x81\xd0\xb0\xd0\xb4\xd0\xb0");
    const QByteArray russian
            = "\"AppState\" { \"appid\" \"500\" \"UserConfig\" { \"language\" \"russian\" } }";
    const QByteArray texts = gameTexts(QStringLiteral("Russian"), {{"QV_Orchard", siege}});
    QTest::newRow("the manifest's language") << russian << texts << siege;
    QTest::newRow("the texts in UTF-8")
            << russian
            << gameTexts(QStringLiteral("Russian"), {{"QV_Orchard", siege}}, QStringConverter::Utf8)
            << siege;
    // Bad input gives the English titles and no box.
    QTest::newRow("no manifest") << QByteArray() << texts << "Orchard Siege";
    QTest::newRow("a damaged manifest") << russian.chopped(2) << texts << "Orchard Siege";
    QTest::newRow("a huge manifest") << QByteArray("huge") << texts << "Orchard Siege";
    QTest::newRow("a language without texts") << russian << QByteArray() << "Orchard Siege";
    QTest::newRow("texts in Windows-1251")
            << russian
            << QByteArray("\"lang\" { \"Tokens\" { \"QV_Orchard\" \"\xce\xf1\xe0\xe4\xe0\" } }")
            << "Orchard Siege";
    QTest::newRow("huge texts") << russian << QByteArray("huge") << "Orchard Siege";
}

// The window shows a campaign as the game would in the language that the
// game's manifest chooses, English where that language lacks a text or its
// files are not to be read.
void AddonsTest::titlesInTheGamesLanguage()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QByteArray, texts);
    QFETCH(QString, title);
    const TemporaryFolder library;
    const QString game = library.filePath(QStringLiteral("steamapps/common/left 4 dead"));
    writeFile(game + QStringLiteral("/left4dead.exe"), "MZ");
    QVERIFY(QDir().mkpath(game + QStringLiteral("/left4dead/maps")));
    writeFile(game + QStringLiteral("/left4dead/missions/orchard.txt"),
              missionText("Orchard", "coop=or_gate:#QV_Orchard_Gate,or_barn:#QV_Orchard_Barn",
                          "#QV_Orchard", "Orchard Crew"));
    writeFile(game + QStringLiteral("/left4dead/resource/left4dead_english.txt"),
              englishTexts({{"QV_Orchard", "Orchard Siege"}, {"QV_Orchard_Gate", "The Gate"}}));
    std::vector<std::unique_ptr<Entries>> fifos;
    const auto place = [&fifos](const QString &path, const QByteArray &bytes) {
        if (bytes == "|") {
            fifos.push_back(std::make_unique<Entries>(
                    QFileInfo(path).path(), QStringList(QFileInfo(path).fileName() + u'|')));
        } else if (bytes == "huge") {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(100 << 20));
        } else if (!bytes.isNull()) {
            writeFile(path, bytes);
        }
    };
    place(library.filePath(QStringLiteral("steamapps/appmanifest_500.acf")), manifest);
    place(game + QStringLiteral("/left4dead/resource/left4dead_russian.txt"), texts);
    QElapsedTimer timer;
    timer.start();
    {
        const StartedWindow started(game);
        QCOMPARE(started.catcher().boxes().size(), 0);
        QCOMPARE(treeLines(started.tree()),
                 QStringList({"Cooperative", "  " + title + "|Orchard Crew||",
                              "    The Gate|Orchard Crew|||or_gate",
                              "    or_barn|Orchard Crew|||or_barn", "Versus", "Survival"}));
    }
    QVERIFY2(withinBound(badInputBound, timer.elapsed()),
             qPrintable(QString::number(timer.elapsed())));
    for (const auto &fifo : fifos)
        QCOMPARE(fifo->fifoReaders(), 0);
}

void AddonsTest::rowsTellTheirCampaign()
{
    const GameFolder game;
    writeSources(game);
    const StartedWindow started(game.path());
    const Widget &window = widgetOf(started);
    const QString left4dead = QDir(game.path()).absoluteFilePath(QStringLiteral("left4dead"));
    struct Expected
    {
        QString row, pack, contentFolder, file;
        bool addon;
    };
    const QList<Expected> rows = {
            {"Cooperative/Orchard Siege/or_barn", left4dead + "/pak01_dir.vpk", left4dead,
             "missions/orchard.txt", false},
            {"Versus/Orchard Siege", left4dead + "/pak01_dir.vpk", left4dead,
             "missions/orchard.txt", false},
            {"Cooperative/Dunes", QString(),
             QDir(game.path()).absoluteFilePath(QStringLiteral("left4dead_dlc1")),
             "missions/dunes.txt", false},
            {"Survival/mill Road", left4dead + "/addons/a_mill.vpk", left4dead, "missions/mill.txt",
             true},
            {"Cooperative/Ferry Crossing/The Dock", left4dead + "/addons/b_ferry.VPK", left4dead,
             "missions/ferry.txt", true},
    };
    for (const Expected &expected : rows) {
        const QTreeWidgetItem *row = findRow(started.tree(), expected.row);
        QVERIFY2(row, qPrintable(expected.row));
        const CatalogueMission *mission = window.missionOfRow(row);
        QVERIFY2(mission, qPrintable(expected.row));
        // Below the game folder's path, relative as the game is the working folder.
        const auto absolute = [](const QString &path) {
            return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        };
        QCOMPARE(absolute(mission->pack), expected.pack);
        QCOMPARE(absolute(mission->contentFolder), expected.contentFolder);
        QCOMPARE(mission->file, expected.file);
        QCOMPARE(mission->addon, expected.addon);
    }
    // The poster's name comes with the campaign.
    QCOMPARE(window.missionOfRow(findRow(started.tree(), QStringLiteral("Cooperative/Dunes")))
                     ->mission.name,
             QStringLiteral("Dunes"));
    for (const char *path : {"Cooperative", "Cooperative/Zeta Run", "Versus/Alpha Line/A2"}) {
        const QTreeWidgetItem *row = findRow(started.tree(), path);
        QVERIFY(row);
        QVERIFY2(!window.missionOfRow(row), path);
        QVERIFY(!row->data(0, missionRole).isValid());
    }
}

void AddonsTest::boxes_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>(
            "sources"); // "addon", "game", "bad addon", "no playable mode", "launcher"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("cooperative");
    const QString incorrect = QStringLiteral("Incorrect Left 4 Dead folder");
    const QString noFiles = QStringLiteral("No Launcher files found");
    QTest::newRow("no maps folder, an add-on")
            << int(GameFolder::WithoutMaps) << "addon" << incorrect << QStringList("Add-on Run");
    QTest::newRow("no maps folder, the game's own")
            << int(GameFolder::WithoutMaps) << "game" << incorrect << QStringList("Game Run");
    QTest::newRow("no left4dead") << int(GameFolder::WithoutLeft4Dead) << "" << incorrect
                                  << QStringList();
    QTest::newRow("an empty maps folder, an add-on")
            << int(GameFolder::WithMaps) << "addon" << QString() << QStringList("Add-on Run");
    QTest::newRow("an empty maps folder, the game's own")
            << int(GameFolder::WithMaps) << "game" << QString() << QStringList("Game Run");
    QTest::newRow("an empty maps folder, an add-on that is no pack")
            << int(GameFolder::WithMaps) << "bad addon" << noFiles << QStringList();
    QTest::newRow("an empty maps folder, a mission of no mode this game plays")
            << int(GameFolder::WithMaps) << "no playable mode" << noFiles << QStringList();
    QTest::newRow("an invalid launcher file, nothing else")
            << int(GameFolder::WithMaps) << "launcher" << QString() << QStringList();
}

void AddonsTest::boxes()
{
    QFETCH(int, layout);
    QFETCH(QString, sources);
    QFETCH(QString, message);
    QFETCH(QStringList, cooperative);
    const GameFolder game {GameFolder::Layout(layout)};
    const QString root = game.path();
    if (sources == u"addon")
        writeAddon(root, QStringLiteral("run.vpk"),
                   addonFiles(QStringLiteral("run.txt"),
                              missionText("Run", "coop=ru_one", "Add-on Run")));
    else if (sources == u"game")
        writeFile(root + QStringLiteral("/left4dead/missions/run.txt"),
                  missionText("Run", "coop=ru_one", "Game Run"));
    else if (sources == u"bad addon")
        writeFile(root + QStringLiteral("/left4dead/addons/run.vpk"), "not a pack");
    else if (sources == u"no playable mode")
        writeFile(root + QStringLiteral("/left4dead/missions/run.txt"),
                  missionText("Run", "scavenge=ru_one", "Scavenge Run"));
    else if (sources == u"launcher")
        game.writeMapsFile(QStringLiteral("bad.launcher"), "Bad\ncoop\n");

    const StartedWindow started(root);
    QCOMPARE(started.catcher().described(),
             message.isEmpty() ? QStringList() : QStringList(errorBox(message)));
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))), cooperative);
}

void AddonsTest::modeRules()
{
    const GameFolder game;
    writeSources(game);
    const StartedWindow started(game.path());
    const QWidget &window = started.window();
    const auto button = [&](const char *name) {
        return window.findChild<QRadioButton *>(QLatin1String(name) + QLatin1String("RadioButton"));
    };
    const auto *information
            = window.findChild<QLabel *>(QStringLiteral("CampaignInformationLabel"));
    const auto *picture = window.findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
    const auto *launch = window.findChild<QPushButton *>(QStringLiteral("LaunchButton"));

    started.click(QStringLiteral("Cooperative"));
    QCOMPARE(information->text(), QStringLiteral("Mode: Cooperative\nNumber of Campaigns: 7"));
    button("Impossible")->setChecked(true);
    started.click(QStringLiteral("Versus/Ferry Crossing"));
    QCOMPARE(information->text(),
             QStringLiteral("Creator: River Mappers\nURL: https://ferry.example"));
    QVERIFY(picture->pixmap().isNull());
    QVERIFY(launch->isEnabled());
    QVERIFY(button("Infected")->isEnabled());
    QVERIFY(!button("Easy")->isEnabled());
    QVERIFY(button("Normal")->isChecked());
    button("Infected")->setChecked(true);
    started.click(QStringLiteral("Survival/mill Road"));
    QVERIFY(!button("Infected")->isEnabled());
    QVERIFY(button("Random")->isChecked());
    started.click(QStringLiteral("Cooperative/Ferry Crossing/The Dock"));
    QVERIFY(button("Easy")->isEnabled());
    QVERIFY(!button("Infected")->isEnabled());
    QCOMPARE(started.catcher().boxes().size(), 0);
}

void AddonsTest::launchAnAddonChapter_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("ending");
    // The README's example, for a chapter of an add-on.
    QTest::newRow("a Versus chapter as Infected")
            << "Versus/Ferry Crossing|Infected"
            << QStringList({"+z_difficulty", "normal", "+mp_gamemode", "versus", "+map",
                            "fc_vs_landing", "+team_desired", "Infected"});
    QTest::newRow("a map row of a cooperative add-on")
            << "Cooperative/Ferry Crossing/The Dock|Advanced|Zoey"
            << QStringList({"+z_difficulty", "hard", "+mp_gamemode", "coop", "+map", "fc_dock",
                            "+team_desired", "Survivor Zoey"});
    QTest::newRow("a campaign row of several chapters starts the first")
            << "Cooperative/Ferry Crossing|Random"
            << QStringList(
                       {"+z_difficulty", "normal", "+mp_gamemode", "coop", "+map", "fc_landing"});
    QTest::newRow("a Survival add-on") << "Survival/mill Road"
                                       << QStringList({"+z_difficulty", "normal", "+mp_gamemode",
                                                       "survival", "+map", "mr_surv"});
}

void AddonsTest::launchAnAddonChapter()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, ending);
    const GameFolder game;
    writeSources(game);
    const LaunchRun launch = runLaunchChild(steps, game);
    const ChildRun &run = launch.child;
    QVERIFY2(run.finished, run.errors.constData());
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(u'\n') + QString::fromUtf8(run.errors)));
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), qPrintable(run.lines.join(u'\n')));
    const std::optional<QStringList> &recorded = launch.record;
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded,
             QStringList({"-game", "left4dead", "-console", "-novid", "+mp_disable_autokick", "1"})
                     + ending);
}

// quorvane-check on the game folder reads every source as the window does.
void AddonsTest::checkAgreesWithTheWindow()
{
    const GameFolder game;
    writeSources(game);
    const WorkingFolder here(game.path());
    int status = -1;
    const QStringList lines = checkLines({QStringLiteral(".")}, &status);
    const QStringList accepted = lines.filter(QStringLiteral(": accepted under "));
    QCOMPARE(accepted,
             QStringList({QDir::toNativeSeparators("left4dead/maps/alpha.launcher")
                                  + ": accepted under Versus",
                          QDir::toNativeSeparators("left4dead/maps/zeta.launcher")
                                  + ": accepted under Cooperative",
                          "  missions/dunes.txt: accepted under Cooperative",
                          "  missions/beacon.txt: accepted under Cooperative",
                          "  missions/orchard.txt: accepted under Cooperative, Versus",
                          "  missions/canal.txt: accepted under Survival",
                          "  missions/mill.txt: accepted under Cooperative, Survival",
                          "  missions/ferry.txt: accepted under Cooperative, Versus",
                          "  missions/ferry2.txt: accepted under Cooperative"}));
    QVERIFY2(lines.contains(QStringLiteral("    Cooperative: campaign row \"Orchard Siege\"")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("      map row \"The Gate\", map \"or_gate\"")));
    QCOMPARE(lines.last(), QStringLiteral("8 files: 8 accepted, 0 rejected, 0 skipped"));
    QCOMPARE(status, 0);
}

// The demo game folder lists a campaign of each source under each mode.
void AddonsTest::demoShowsEverySource()
{
    const StartedWindow started(QStringLiteral(QUORVANE_DEMO));
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))),
             QStringList({"Ashfall Ridge", "Lantern Quarry", "Copperleaf Orchard", "Tidemill Works",
                          "Frostline Depot"}));
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Versus"))),
             QStringList({"Harbor Lights", "Saltmarsh Crossing", "Copperleaf Orchard",
                          "Frostline Depot"}));
    QCOMPARE(
            childNames(findRow(started.tree(), QStringLiteral("Survival"))),
            QStringList({"Greenhouse Siege", "Signal Tower", "Tidemill Works", "Frostline Depot"}));
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative/Frostline Depot"))),
             QStringList({"The Freight Yard", "The Signal Box", "The Last Platform"}));
}

// The demo's committed packs and English texts are what demo/make-packs.sh
// makes of demo/pack-sources, and the npm package vpk reads them alike.
void AddonsTest::demoPacksAreMadeFromTheirSources()
{
    const QDir demo(QStringLiteral(QUORVANE_DEMO));
    const auto bytesOf = [&demo](const char *path) {
        QFile file(demo.filePath(QLatin1String(path)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QMap<QString, QByteArray> addon
            = folderFiles(demo.filePath(QStringLiteral("pack-sources/frostline")));
    QVERIFY(addon.contains(QStringLiteral("missions/frostline_depot.txt")));
    QCOMPARE(bytesOf("left4dead/addons/frostline_depot.vpk"), vpkPack(addon));
    const QMap<QString, QByteArray> pak01
            = folderFiles(demo.filePath(QStringLiteral("pack-sources/pak01")));
    const VpkPackBytes gamePack = vpkPackBytes(archivedFiles(pak01));
    QCOMPARE(bytesOf("left4dead/pak01_dir.vpk"), gamePack.directory);
    QCOMPARE(bytesOf("left4dead/pak01_000.vpk"), gamePack.archives.value(0));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QCOMPARE(bytesOf("left4dead/resource/left4dead_english.txt"),
             QByteArray(utf16(QString::fromUtf8(bytesOf("pack-sources/left4dead_english.txt")))));

#ifdef QUORVANE_VPK_READ
    const QList<std::pair<const char *, QMap<QString, QByteArray>>> packs
            = {{"left4dead/addons/frostline_depot.vpk", addon}, {"left4dead/pak01_dir.vpk", pak01}};
    for (const auto &[path, files] : packs) {
        const ChildRun run = runProgram(
                QStringLiteral(QUORVANE_NODE),
                {QStringLiteral(QUORVANE_VPK_READ), demo.filePath(QLatin1String(path))},
                demo.path());
        QVERIFY2(run.finished && run.exitCode == 0, run.errors.constData());
        QMap<QString, QByteArray> byNpm;
        for (const QString &line : run.lines) {
            const QStringList parts = line.split(u' ');
            byNpm.insert(QString::fromUtf8(QByteArray::fromHex(parts.value(0).toLatin1())),
                         QByteArray::fromHex(parts.value(1).toLatin1()));
        }
        QCOMPARE(byNpm, files);
    }
#endif
}

namespace {

// A valid add-on of one campaign, "Bad One", whose bytes a case then spoils.
QByteArray badOne()
{
    return vpkPack(addonFiles(QStringLiteral("bad.txt"),
                              missionText("BadOne", "coop=bad_one", "Bad One")));
}

// The pack `pack` with the 32-bit value at `offset` set to `value`.
QByteArray patched(QByteArray pack, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, pack.data() + offset);
    return pack;
}

// An add-on holding `mission` as missions/bad.txt, with its maps.
QByteArray addonOf(const QByteArray &mission)
{
    return vpkPack(addonFiles(QStringLiteral("bad.txt"), mission));
}

// A pack of version 1 whose tree is `tree`, made by hand.
QByteArray packOfTree(const QByteArray &tree)
{
    QByteArray pack(12, '\0');
    qToLittleEndian<quint32>(0x55AA1234, pack.data());
    qToLittleEndian<quint32>(1, pack.data() + 4);
    qToLittleEndian<quint32>(quint32(tree.size()), pack.data() + 8);
    return pack + tree;
}

// A tree of one entry, missions/bad.txt, with `preload` preload bytes
// announced and none there.
QByteArray preloadPastTheTree(quint16 preload)
{
    QByteArray tree("txt\0missions\0bad\0", 17);
    char fields[18] = {};
    qToLittleEndian<quint16>(preload, fields + 4);
    qToLittleEndian<quint16>(0x7FFF, fields + 6);
    qToLittleEndian<quint16>(0xFFFF, fields + 16);
    return packOfTree(tree.append(fields, sizeof fields).append("\0\0\0", 3));
}

QByteArray chaptersText(const QByteArray &chapters)
{
    return "\"mission\"\n{\n\t\"Name\" \"Tolerated\"\n\t\"Version\" \"1\"\n"
           "\t\"DisplayTitle\" \"Tolerated\"\n\t\"modes\"\n\t{\n\t\t\"coop\"\n\t\t{\n"
            + chapters + "\t\t}\n\t}\n}\n";
}

void writeAddonBytes(const GameFolder &game, const QByteArray &bytes)
{
    writeFile(game.path() + u'/' + addonPath, bytes);
}

// Writes a pack into the addons folder whose only mission file is named
// `name`, and valid missions where that name could lead outside the pack.
void unsafeName(const GameFolder &game, const QString &name)
{
    writeAddonBytes(game, vpkPack({{name, missionText("BadOne", "coop=bad_one", "Bad One")}}));
    for (const char *decoy : {"left4dead/bad.txt", "left4dead/addons/bad.txt"})
        writeFile(game.path() + u'/' + QLatin1String(decoy),
                  missionText("Outside", "coop=out_one", "Outside"));
}

} // namespace

const QString addonPath = QStringLiteral("left4dead/addons/bad.vpk");

QList<BadCase> AddonsTest::badCases() const
{
    const QString rejectedPack = QStringLiteral("left4dead/addons/bad.vpk: rejected: ");
    const QString leftOut = QStringLiteral("left4dead/addons/bad.vpk: rejected: 1 of its 1 "
                                           "mission file left out");
    const QString missionRejected = QStringLiteral("  missions/bad.txt: rejected: ");
    const QString noMissions = rejectedPack
            + QStringLiteral("no missions/*.txt in the pack, so it adds no campaign");
    const QString unsafe = QStringLiteral("  warning: 1 name that could lead out of the pack");
    const QByteArray valid = badOne();
    const QByteArray mission = missionText("BadOne", "coop=bad_one", "Bad One");
    const auto addon = [](const QByteArray &bytes) {
        return [bytes](const GameFolder &game) { writeAddonBytes(game, bytes); };
    };
    // A valid pack of version 1 holds its tree's size at byte 8.
    const quint32 treeSize = qFromLittleEndian<quint32>(valid.constData() + 8);
    return {
            {"an empty pack",
             addon({}),
             addonPath,
             {rejectedPack + "not a pack: the file is empty"}},
            {"not a pack",
             addon("PK\x03\x04 a zip archive"),
             addonPath,
             {rejectedPack + "not a pack: no VPK signature at byte 0"}},
            {"cut in its header",
             addon(valid.left(7)),
             addonPath,
             {rejectedPack + "the header is cut off at byte 7"}},
            {"an unknown version",
             addon(patched(valid, 4, 3)),
             addonPath,
             {rejectedPack + "unknown VPK version 3"}},
            {"cut in its directory",
             addon(valid.left(12 + treeSize / 2)),
             addonPath,
             {rejectedPack + "the tree is cut off: it ends at byte"}},
            {"a directory size past the file's end",
             addon(patched(valid, 8, quint32(valid.size()))),
             addonPath,
             {rejectedPack + "the tree is cut off: it ends at byte"}},
            {"a directory size over the bound",
             addon(patched(valid, 8, (64 << 20) + 1)),
             addonPath,
             {rejectedPack + "the tree has 67108865 bytes, over the bound of 67108864 bytes"}},
            {"a string without its NUL",
             addon(packOfTree(QByteArray("txt\0missions\0bad", 16))),
             addonPath,
             {rejectedPack
              + "the name at byte 25 has no terminating NUL before the tree's end at "
                "byte 28"}},
            {"preload bytes past the directory",
             addon(preloadPastTheTree(900)),
             addonPath,
             {rejectedPack + "the 900 preload bytes at byte"}},
            {"data outside its file",
             addon(valid.left(valid.size() - 10)),
             addonPath,
             {leftOut, missionRejected + "it cannot be read: missions/bad.txt: its"}},
            {"an archive index in a single-file pack",
             addon(vpkPackBytes({{"missions/bad.txt", mission, 0, 2}}).directory),
             addonPath,
             {leftOut,
              missionRejected
                      + "it cannot be read: missions/bad.txt: its data is in "
                        "archive 2, but bad.vpk is a single file"}},
            {"an archive that is missing",
             [](const GameFolder &game) {
                 writeVpkPack(
                         game.path() + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
                         vpkPackBytes(
                                 {{"missions/orchard.txt",
                                   missionText("Orchard", "coop=or_one", "Orchard Siege"), 0, 0},
                                  {"missions/broken.txt",
                                   missionText("Broken", "coop=br_one", "Broken"), 0, 5}}),
                         true);
                 QFile::remove(game.path() + QStringLiteral("/left4dead/pak01_005.vpk"));
             },
             "left4dead/pak01_dir.vpk",
             {"left4dead/pak01_dir.vpk: rejected: 1 of its 2 mission files left out",
              "  missions/broken.txt: rejected: it cannot be read: missions/broken.txt: "
              "pak01_005.vpk: no such file"}},
            {"an archive that is a folder",
             [](const GameFolder &game) {
                 writeVpkPack(
                         game.path() + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
                         vpkPackBytes(
                                 {{"missions/orchard.txt",
                                   missionText("Orchard", "coop=or_one", "Orchard Siege"), 0, 0},
                                  {"missions/broken.txt",
                                   missionText("Broken", "coop=br_one", "Broken"), 0, 1}}),
                         true);
                 const QString archive = game.path() + QStringLiteral("/left4dead/pak01_001.vpk");
                 QFile::remove(archive);
                 QDir().mkpath(archive);
             },
             "left4dead/pak01_dir.vpk",
             {"left4dead/pak01_dir.vpk: rejected: 1 of its 2 mission files left out",
              "  missions/broken.txt: rejected: it cannot be read: missions/broken.txt: "
              "pak01_001.vpk: not a regular file"}},
            {"a name holding ..",
             [](const GameFolder &game) {
                 unsafeName(game, QStringLiteral("missions/../bad.txt"));
             },
             addonPath,
             {noMissions, unsafe},
             {},
             {"bad.txt"}},
            {"a rooted name",
             [](const GameFolder &game) { unsafeName(game, QStringLiteral("/missions/bad.txt")); },
             addonPath,
             {noMissions, unsafe}},
            {"a name holding a backslash",
             [](const GameFolder &game) {
                 unsafeName(game, QStringLiteral("missions\\..\\..\\bad.txt"));
             },
             addonPath,
             {noMissions, unsafe},
             {},
             {"bad.txt"}},
            {"a name holding a control character",
             [](const GameFolder &game) {
                 unsafeName(game, QStringLiteral("missions/ba\x01d.txt"));
             },
             addonPath,
             {noMissions, unsafe}},
            {"the same file twice",
             addon(vpkPackBytes({{"missions/bad.txt",
                                  missionText("Twice", "coop=tw_one", "Tolerated"), 0, -1},
                                 {"missions/BAD.txt", missionText("Twice", "coop=tw_two", "Second"),
                                  0, -1}})
                           .directory),
             addonPath,
             {"left4dead/addons/bad.vpk: accepted: VPK version 1, 1 mission file",
              "  warning: 1 name listed again, letter case ignored; the first one counts"},
             {"tw_one"}},
            {"a sparse file of 4 GiB",
             [](const GameFolder &game) {
                 writeAddonBytes(game, {});
                 QVERIFY(QFile::resize(game.path() + u'/' + addonPath, qint64(4) << 30));
             },
             addonPath,
             {rejectedPack + "not a pack: no VPK signature at byte 0"}},
            {"a mission file over 1 MiB",
             addon(addonOf(mission + "//" + QByteArray(1 << 20, 'x') + '\n')),
             addonPath,
             {leftOut, missionRejected + "too large, 1048"}},
            {"a cut mission file",
             addon(addonOf(mission.left(mission.indexOf("bad_one") + 3))),
             addonPath,
             {leftOut,
              missionRejected
                      + "line 10 is not key-value text: a quote that the end of "
                        "the file leaves open"}},
            {"a mission file with a nesting fault",
             addon(addonOf(mission + "}\n")),
             addonPath,
             {leftOut,
              missionRejected
                      + "line 14 is not key-value text: a closing brace outside "
                        "every block"}},
            {"a loose mission file with a nesting fault",
             [](const GameFolder &game) {
                 writeFile(game.path() + QStringLiteral("/left4dead/missions/bad.txt"),
                           "\"mission\" { \"Name\" \"Bad\" { }\n");
             },
             "left4dead/missions/bad.txt",
             {"left4dead/missions/bad.txt: rejected: line 1 is not key-value text: an opening "
              "brace where a key belongs"}},
            {"a mission file without modes",
             addon(addonOf("\"mission\"\n{\n\t\"Name\" \"BadOne\"\n}\n")),
             addonPath,
             {leftOut, missionRejected + "line 1 the mission block has no \"modes\" block"}},
            {"a mission file with an empty Map",
             addon(addonOf(chaptersText("\t\t\t\"1\" { \"Map\" \"\" }\n"))),
             addonPath,
             {leftOut, missionRejected + "line 10 chapter 1 of the coop block has no Map"}},
            {"a mission file of no mode this game plays",
             addon(addonOf(missionText("BadOne", "scavenge=bad_one;realism=bad_one"))),
             addonPath,
             {leftOut, missionRejected + "line 5 no mode this game plays"}},
            {"chapters 1 and 3",
             addon(addonOf(chaptersText("\t\t\t\"1\" { \"Map\" \"t_one\" }\n"
                                        "\t\t\t\"3\" { \"Map\" \"t_three\" }\n"))),
             addonPath,
             {"left4dead/addons/bad.vpk: accepted: VPK version 1, 1 mission file",
              "  missions/bad.txt: accepted under Cooperative",
              "    Cooperative: campaign row \"Tolerated\", map \"t_one\"",
              "    warning: line 11 chapter 3 of the coop block comes after a missing number"},
             {"t_one"}},
            {"chapter keys that are not numbers",
             addon(addonOf(chaptersText("\t\t\t\"1\" { \"Map\" \"t_one\" }\n"
                                        "\t\t\t\"first\" { \"Map\" \"t_first\" }\n"
                                        "\t\t\t\"02\" { \"Map\" \"t_zero\" }\n"
                                        "\t\t\t\"2\" { \"Map\" \"t_two\" }\n"))),
             addonPath,
             {"left4dead/addons/bad.vpk: accepted: VPK version 1, 1 mission file",
              "  missions/bad.txt: accepted under Cooperative",
              "    Cooperative: campaign row \"Tolerated\"",
              "      map row \"t_one\", map \"t_one\"", "      map row \"t_two\", map \"t_two\"",
              "    warning: line 11 \"first\" in the coop block is no chapter number",
              "    warning: line 12 \"02\" in the coop block is no chapter number"},
             {"t_one", "t_two"}},
            {"10,000 chapters",
             [](const GameFolder &game) {
                 QByteArray chapters;
                 for (int i = 1; i <= 10000; ++i)
                     chapters += "\t\t\t\"" + QByteArray::number(i) + "\" { \"Map\" \"t_"
                             + QByteArray::number(i) + "\" }\n";
                 writeAddonBytes(game, addonOf(chaptersText(chapters)));
             },
             addonPath,
             {leftOut, missionRejected + "line 8 the coop block has more than 100 chapters"}},
            {"a mission file in UTF-16",
             [](const GameFolder &game) {
                 QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
                 writeAddonBytes(game,
                                 addonOf(utf16(QString::fromUtf8(
                                         chaptersText("\t\t\t\"1\" { \"Map\" \"t_one\" }\n")))));
             },
             addonPath,
             {"left4dead/addons/bad.vpk: accepted: VPK version 1, 1 mission file",
              "  missions/bad.txt: accepted under Cooperative",
              "    Cooperative: campaign row \"Tolerated\", map \"t_one\"",
              "    warning: the file is UTF-16"},
             {"t_one"}},
            {"a mission file not in UTF-8",
             addon(addonOf(chaptersText("\t\t\t\"1\" { \"Map\" \"t_one\" \"DisplayName\" "
                                        "\"Caf\xe9\" }\n"))),
             addonPath,
             {"left4dead/addons/bad.vpk: accepted: VPK version 1, 1 mission file",
              "  missions/bad.txt: accepted under Cooperative",
              "    Cooperative: campaign row \"Tolerated\", map \"t_one\"",
              "    warning: line 10 holds bytes that are not UTF-8"},
             {"t_one"}},
    };
}

void writeGoodSources(const GameFolder &game)
{
    game.writeMapsFile(QStringLiteral("zeta.launcher"),
                       "Zeta Run\ncooperative\nZ Crew\n\n\nZ1\nzr_one\n");
    writeFile(game.path() + QStringLiteral("/left4dead/missions/canal.txt"),
              missionText("Canal", "coop=cs_lock", "Canal Street"));
    writeVpkPack(game.path() + QStringLiteral("/left4dead"), QStringLiteral("pak01"),
                 vpkPackBytes({{"missions/orchard.txt",
                                missionText("Orchard", "coop=or_one", "Orchard Siege"), 0, 0}}),
                 true);
    writeAddon(game.path(), QStringLiteral("a_good.vpk"),
               addonFiles(QStringLiteral("good.txt"),
                          missionText("Good", "coop=go_one", "Good Add-on")));
}

const QStringList goodCooperative = {"Zeta Run", "Canal Street", "Orchard Siege", "Good Add-on"};

void AddonsTest::watch(const GameFolder &, const BadCase &) { }

void AddonsTest::checkWatched(const BadCase &) { }

void AddonsTest::badInput_data()
{
    QTest::addColumn<int>("index");
    const QList<BadCase> cases = badCases();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << int(i);
}

// Each bad file beside a campaign of every source: that campaign is left out
// (or read as the game reads it), every other one listed, quickly, and
// quorvane-check says why.
void AddonsTest::badInput()
{
    QFETCH(int, index);
    const BadCase bad = badCases().at(index);
    const GameFolder game;
    writeGoodSources(game);
    bad.make(game);
    watch(game, bad);

    QElapsedTimer timer;
    timer.start();
    QStringList cooperative;
    QStringList toleratedMaps;
    {
        const StartedWindow started(game.path());
        QCOMPARE(started.catcher().boxes().size(), 0);
        cooperative = childNames(findRow(started.tree(), QStringLiteral("Cooperative")));
        if (const QTreeWidgetItem *tolerated
            = findRow(started.tree(), QStringLiteral("Cooperative/Tolerated"))) {
            toleratedMaps = tolerated->childCount() ? childNames(tolerated)
                                                    : QStringList(tolerated->text(4));
        }
    }
    QVERIFY2(withinBound(badInputBound, timer.elapsed()),
             qPrintable(QString::number(timer.elapsed())));

    QStringList expected = goodCooperative;
    if (!bad.tolerated.isEmpty())
        expected.append(QStringLiteral("Tolerated"));
    QCOMPARE(cooperative, expected);
    QCOMPARE(toleratedMaps, bad.tolerated);

    const WorkingFolder here(game.path());
    int status = -1;
    const QStringList lines = checkLines({bad.checked}, &status);
    QVERIFY2(lines.size() > bad.lines.size(), qPrintable(lines.join(u'\n')));
    for (qsizetype i = 0; i < bad.lines.size(); ++i) {
        // The file checked is named as the system writes paths.
        const QString expected
                = QString(bad.lines.at(i))
                          .replace(bad.checked, QDir::toNativeSeparators(bad.checked));
        QVERIFY2(lines.at(i).startsWith(expected), qPrintable(lines.join(u'\n')));
    }
    // Accepted only when the window lists it.
    QCOMPARE(status, bad.tolerated.isEmpty() ? 1 : 0);

    checkWatched(bad);
}

QUORVANE_TEST_MAIN(AddonsTest, launchAction)
