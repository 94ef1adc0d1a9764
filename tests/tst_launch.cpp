#include "testsupport.h"
#include "widget.h"

#include "game/gamearguments.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

static const QStringList fixedStart
        = {"-game", "left4dead", "-console", "-novid", "+mp_disable_autokick", "1"};

// A launcher file that gives the catalogue something to show, so that no box
// about an empty maps folder comes up; the rows under test are the child's own.
static const QByteArray quietLauncher = "Quiet Cove\ncooperative\nQ\n\n\nQuiet\nqc_one\n";

// Rows the child adds below the mode rows: a single-map campaign under
// Cooperative, a campaign of two maps under Versus; Survival stays empty.
static void addRows(QTreeWidget *tree)
{
    findRow(tree, QStringLiteral("Cooperative"))
            ->addChild(new QTreeWidgetItem(
                    {"Lone Pier", "Pier Crew", "https://pier.example", "", "mymap01"}));
    auto *harbor = new QTreeWidgetItem(
            {"Harbor Run", "Tidewater Mappers", "https://harbor.example", "harbor.jpg"});
    harbor->addChild(new QTreeWidgetItem({"Chapter 1: The Docks", "Tidewater Mappers",
                                          "https://harbor.example", "harbor.jpg", "hr_docks"}));
    harbor->addChild(
            new QTreeWidgetItem({"Chapter 2: The Lighthouse", "Tidewater Mappers",
                                 "https://harbor.example", "harbor.jpg", "hr_lighthouse"}));
    findRow(tree, QStringLiteral("Versus"))->addChild(harbor);
    tree->expandAll();
}

// The child mode is a list of steps split by "|": click the row at the first
// step's path (see findRow); then, for "keys:TEXT", type TEXT into the tree
// (moving the current row as a user does, with no click) and report the
// current row; for any other step, click the radio button of that caption.
// Then Launch is clicked, the child ending with 1 if it is disabled: before,
// the child reports "launching <milliseconds since the epoch>"; if the press
// returns, "open" while the window is shown.
static int launchAction(const QString &mode, Widget &window)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    addRows(tree);
    const QStringList steps = mode.split(u'|');
    clickRow(tree, findRow(tree, steps.first()));
    for (const QString &step : steps.mid(1)) {
        if (step.startsWith(u"keys:")) {
            QTest::keyClicks(tree, step.mid(5));
            reportToParent(QStringLiteral("current: ") + tree->currentItem()->text(0));
        } else {
            QTest::mouseClick(
                    window.findChild<QRadioButton *>(step + QStringLiteral("RadioButton")),
                    Qt::LeftButton);
        }
    }
    auto *launch = window.findChild<QPushButton *>(QStringLiteral("LaunchButton"));
    if (!launch->isEnabled()) {
        reportToParent(QStringLiteral("Launch is disabled"));
        return 1;
    }
    reportToParent(QStringLiteral("launching %1").arg(QDateTime::currentMSecsSinceEpoch()));
    QTest::mouseClick(launch, Qt::LeftButton);
    if (window.isVisible())
        reportToParent(QStringLiteral("open"));
    return 0;
}

// When the child said it was launching; -1 when it did not.
static qint64 launchingAt(const ChildRun &run)
{
    for (const QString &line : run.lines) {
        if (line.startsWith(u"launching "))
            return line.mid(10).toLongLong();
    }
    return -1;
}

static QStringList boxes(const ChildRun &run)
{
    return run.lines.filter(QRegularExpression(QStringLiteral("^box: ")));
}

class LaunchTest : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void launchesTheRow_data();
    void launchesTheRow();
    void gameStartsWhereWeRun_data();
    void gameStartsWhereWeRun();
    void gameOutlivesUs();
    void missingGameEndsAtOnce();
    void noLaunchRowStartsNothing();
};

void LaunchTest::arguments_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("modeRow");
    QTest::addColumn<Difficulty>("difficulty");
    QTest::addColumn<Character>("character");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("versus map row, normal, infected")
            << "mymap01"
            << "Versus" << Difficulty::Normal << Character::Infected
            << QStringList {"+z_difficulty", "normal",  "+mp_gamemode",  "versus",
                            "+map",          "mymap01", "+team_desired", "Infected"};
    QTest::newRow("cooperative, advanced, zoey")
            << "mymap01"
            << "Cooperative" << Difficulty::Advanced << Character::Zoey
            << QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                            "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    QTest::newRow("cooperative, advanced, random")
            << "mymap01"
            << "Cooperative" << Difficulty::Advanced << Character::Random
            << QStringList {"+z_difficulty", "hard", "+mp_gamemode", "coop", "+map", "mymap01"};

    QTest::newRow("easy") << "m"
                          << "Cooperative" << Difficulty::Easy << Character::Random
                          << QStringList {"+z_difficulty", "easy", "+mp_gamemode",
                                          "coop",          "+map", "m"};
    QTest::newRow("impossible") << "m"
                                << "Cooperative" << Difficulty::Impossible << Character::Random
                                << QStringList {"+z_difficulty", "impossible", "+mp_gamemode",
                                                "coop",          "+map",       "m"};
    QTest::newRow("bill") << "m"
                          << "Survival" << Difficulty::Normal << Character::Bill
                          << QStringList {"+z_difficulty", "normal",       "+mp_gamemode",
                                          "survival",      "+map",         "m",
                                          "+team_desired", "Survivor Bill"};
    QTest::newRow("francis") << "m"
                             << "Survival" << Difficulty::Normal << Character::Francis
                             << QStringList {"+z_difficulty", "normal",
                                             "+mp_gamemode",  "survival",
                                             "+map",          "m",
                                             "+team_desired", "Survivor Francis"};
    QTest::newRow("louis") << "m"
                           << "Survival" << Difficulty::Normal << Character::Louis
                           << QStringList {"+z_difficulty", "normal",        "+mp_gamemode",
                                           "survival",      "+map",          "m",
                                           "+team_desired", "Survivor Louis"};

    // Only "Cooperative" and "Versus", exactly, have a mode of their own.
    for (const char *other : {"Survival", "versus", "Cooperative ", "Coop", ""}) {
        QTest::addRow("mode row \"%s\"", other)
                << "m" << other << Difficulty::Normal << Character::Random
                << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "survival", "+map", "m"};
    }

    for (const char *map : {"two words", "\"quoted\" 'twice'", "+map", "-novid", "", " padded ",
                            "c:\\maps\\x", "trailing\\"}) {
        QTest::addRow("map name \"%s\"", map)
                << map << "Versus" << Difficulty::Normal << Character::Random
                << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "versus", "+map", map};
    }
}

void LaunchTest::arguments()
{
    QFETCH(QString, map);
    QFETCH(QString, modeRow);
    QFETCH(Difficulty, difficulty);
    QFETCH(Character, character);
    QFETCH(QStringList, tail);

    const QStringList arguments = gameArguments(map, modeRow, difficulty, character);
    QCOMPARE(arguments, fixedStart + tail);
    QCOMPARE(arguments.size(), character == Character::Random ? 12 : 14);
    QCOMPARE(arguments.at(11), map);
}

void LaunchTest::launchesTheRow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("map row") << "Versus/Harbor Run/Chapter 2: The Lighthouse|Normal|Infected"
                             << QStringList {"+z_difficulty", "normal",  "+mp_gamemode",
                                             "versus",        "+map",    "hr_lighthouse",
                                             "+team_desired", "Infected"};
    QTest::newRow("single-map campaign row")
            << "Cooperative/Lone Pier|Advanced|Zoey"
            << QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                            "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    // One step down only, whatever the first child holds.
    QTest::newRow("mode row made current with the keyboard")
            << "Cooperative/Lone Pier|keys:Versus"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "versus", "+map", ""};
    QTest::newRow("campaign row of two maps")
            << "Versus/Harbor Run|Normal|Random"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                            "versus",        "+map",   "hr_docks"};
}

void LaunchTest::launchesTheRow()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, tail);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);

    const ChildRun run = runChild(mode, game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, fixedStart + tail);
}

void LaunchTest::gameStartsWhereWeRun_data()
{
    QTest::addColumn<bool>("throughSteam");
    QTest::newRow("game in the working folder") << false;
    QTest::newRow("game found through Steam, elsewhere") << true;
}

// The game is started by its absolute path and inherits our working folder
// and environment.
void LaunchTest::gameStartsWhereWeRun()
{
    QFETCH(bool, throughSteam);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame(
            "#!/bin/sh\n"
            "record=\"$(dirname \"$0\")/left4dead-arguments.txt\"\n"
            "printf '%s\\n' \"$0\" \"$(pwd -P)\" \"$LAUNCH_TEST_PROBE\" > \"$record.partial\"\n"
            "mv \"$record.partial\" \"$record\"\n");
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QString workingFolder = game.path();
    if (throughSteam) {
        const QString common = home.filePath(QStringLiteral(".steam/steam/steamapps/common"));
        QVERIFY(QDir().mkpath(common));
        QVERIFY(QFile::link(game.path(), common + QStringLiteral("/left 4 dead")));
        workingFolder = elsewhere.path();
    }
    QProcessEnvironment environment = environmentWithHome(home.path());
    environment.insert(QStringLiteral("LAUNCH_TEST_PROBE"), QStringLiteral("probe value"));

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  workingFolder, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(recorded->size(), 3);
    const QString program = recorded->at(0);
    QVERIFY2(QFileInfo(program).isAbsolute(), qPrintable(program));
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
             QFileInfo(game.path() + QStringLiteral("/left4dead.exe")).canonicalFilePath());
    if (throughSteam)
        QVERIFY2(program.contains(u"/left 4 dead/"), qPrintable(program));
    QCOMPARE(recorded->at(1), QFileInfo(workingFolder).canonicalFilePath());
    QCOMPARE(recorded->at(2), QStringLiteral("probe value"));
}

// The game waits until we have ended and our side of any pipe is gone, then
// writes to its standard output and error and leaves a mark; on a pipe whose
// reader has ended, the write kills it or fails, and no mark is left.
void LaunchTest::gameOutlivesUs()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame("#!/bin/sh\n"
                   "here=\"$(dirname \"$0\")\"\n"
                   "tries=0\n"
                   "while [ ! -e \"$here/launcher-ended\" ]; do\n"
                   "    tries=$((tries + 1))\n"
                   "    [ $tries -le 400 ] || exit 1\n"
                   "    sleep 0.025\n"
                   "done\n"
                   "env printf 'to standard output\\n' || exit 1\n"
                   "env printf 'to standard error\\n' >&2 || exit 1\n"
                   ": > \"$here/outlived\"\n");
    const ChildRun run
            = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"), game.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY(QFile(game.path() + QStringLiteral("/launcher-ended")).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(game.path() + QStringLiteral("/outlived")), 10000);
}

// A game folder found through Steam that lacks left4dead.exe.
void LaunchTest::missingGameEndsAtOnce()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    const QString maps = home.filePath(
            QStringLiteral(".steam/steam/steamapps/common/left 4 dead/left4dead/maps"));
    QVERIFY(QDir().mkpath(maps));
    QFile launcher(maps + QStringLiteral("/quiet.launcher"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write(quietLauncher);
    launcher.close();

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  elsewhere.path(), environmentWithHome(home.path()));
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const qint64 launching = launchingAt(run);
    QVERIFY(launching > 0);
    // Well below the second that a wait for the start would take; a
    // sanitizer build ends slower, checking for leaks.
    QVERIFY2(ended - launching < 1000 * sanitizerSlowdown,
             qPrintable(QString::number(ended - launching)));
}

void LaunchTest::noLaunchRowStartsNothing()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    const ChildRun run
            = runChild(QStringLiteral("Cooperative/Lone Pier|keys:Survival"), game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY(run.lines.contains(QStringLiteral("current: Survival")));
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone after the press");
    QCOMPARE(game.waitForRecord(300), std::nullopt);
}

QUORVANE_TEST_MAIN(LaunchTest, launchAction)
#include "tst_launch.moc"
