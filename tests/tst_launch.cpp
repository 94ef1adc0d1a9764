// SPDX-License-Identifier: MIT
#include "testsupport.h"
#include "widget.h"

#include "catalogue/widget_campaignrows.h"
#include "game/gamearguments.h"
#include "game/gamefolder.h"
#include "game/steamlaunch.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeySequence>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

static const QStringList fixedStart
        = {"-game", "left4dead", "-console", "-novid", "+mp_disable_autokick", "1"};

// A launcher file that gives the catalogue something to show, so that no box
// about an empty maps folder comes up; the rows under test are the child's own.
static const QByteArray quietLauncher = "Quiet Cove\ncooperative\nQ\n\n\nQuiet\nqc_one\n";

// Rows the child adds below the mode rows: a single-map campaign under
// Cooperative, a campaign of three maps under Versus, the last named like a
// mode; Survival stays empty.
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
    harbor->addChild(new QTreeWidgetItem(
            {"Cooperative", "Tidewater Mappers", "https://harbor.example", "harbor.jpg", "hr_co"}));
    findRow(tree, QStringLiteral("Versus"))->addChild(harbor);
    tree->expandAll();
}

// A style that activates a row on a single click, as some desktops ask.
class SingleClickStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The child mode is a list of steps split by "|". The first clicks the row at
// its path (see findRow), unless empty. Then:
//   click:PATH    clicks the row at PATH
//   keys:TEXT     types TEXT into the tree, with no click, and reports the
//                 current row
//   key:KEYS      presses KEYS (a key sequence such as "Down" or "Shift+Tab")
//                 where the keyboard focus is, and reports the current row
//   double-click  double-clicks the current row
//   single-click  gives the tree a style that activates rows on one click
//   press         calls Launch's slot, even with the button disabled
//   stay          nothing
//   anything else clicks the radio button of that caption.
// After the last step, unless it is Return, Enter, Space, a double-click, a
// press or stay, Launch is clicked, the child ending with 1 if it is disabled; before,
// the child reports "launching <milliseconds since the epoch>". If the
// process is still there after the steps, it reports "open" and, if the
// current row has children, whether it is expanded.
static int launchAction(const QString &mode, Widget &window)
{
#ifdef Q_OS_UNIX
    reportToParent(QStringLiteral("session %1").arg(::getsid(0)));
#endif
    // Keys go where the focus is, in the active window.
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("the window did not become active");
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    auto *launch = window.findChild<QPushButton *>(QStringLiteral("LaunchButton"));
    addRows(tree);
    const auto reportCurrent = [tree] {
        reportToParent(QStringLiteral("current: ")
                       + (tree->currentItem() ? tree->currentItem()->text(0) : QString()));
    };
    const QStringList steps = mode.split(u'|');
    if (!steps.first().isEmpty())
        clickRow(tree, findRow(tree, steps.first()));
    SingleClickStyle singleClick;
    for (const QString &step : steps.mid(1)) {
        if (step.startsWith(u"click:")) {
            clickRow(tree, findRow(tree, step.mid(6)));
        } else if (step.startsWith(u"keys:")) {
            QTest::keyClicks(tree, step.mid(5));
            reportCurrent();
        } else if (step.startsWith(u"key:")) {
            const QKeyCombination key = QKeySequence(step.mid(4))[0];
            if (step.endsWith(u"Return") || step.endsWith(u"Enter") || step.endsWith(u"Space"))
                reportToParent(
                        QStringLiteral("launching %1").arg(QDateTime::currentMSecsSinceEpoch()));
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            reportCurrent();
        } else if (step == u"double-click") {
            reportToParent(QStringLiteral("launching %1").arg(QDateTime::currentMSecsSinceEpoch()));
            doubleClickRow(tree, tree->currentItem());
        } else if (step == u"single-click") {
            tree->setStyle(&singleClick);
        } else if (step == u"press") {
            reportToParent(QStringLiteral("launching %1").arg(QDateTime::currentMSecsSinceEpoch()));
            QMetaObject::invokeMethod(&window, "on_LaunchButton_clicked");
        } else if (step != u"stay") {
            QTest::mouseClick(
                    window.findChild<QRadioButton *>(step + QStringLiteral("RadioButton")),
                    Qt::LeftButton);
        }
    }
    static const QRegularExpression ending(
            QStringLiteral("^(key:.*(Return|Enter|Space)|double-click|press|stay)$"));
    if (!ending.match(steps.last()).hasMatch()) {
        if (!launch->isEnabled()) {
            reportToParent(QStringLiteral("Launch is disabled"));
            return 1;
        }
        reportToParent(QStringLiteral("launching %1").arg(QDateTime::currentMSecsSinceEpoch()));
        QTest::mouseClick(launch, Qt::LeftButton);
    }
    if (window.isVisible()) {
        reportToParent(QStringLiteral("open"));
        const QTreeWidgetItem *current = tree->currentItem();
        if (current && current->childCount() > 0)
            reportToParent(current->isExpanded() ? QStringLiteral("expanded")
                                                 : QStringLiteral("collapsed"));
    }
    return 0;
}

// The session the child said it ran in.
static QString sessionOf(const ChildRun &run)
{
    const QStringList lines = run.lines.filter(QRegularExpression(QStringLiteral("^session ")));
    return lines.isEmpty() ? QString() : lines.first().mid(8);
}

// Whether a stub's recorded "session-id process-id" shows that it leads a
// session of its own, not the child's.
static bool inOwnSession(const QString &recorded, const ChildRun &run)
{
    const QStringList ids = recorded.split(u' ');
    return ids.size() == 2 && ids.at(0) == ids.at(1) && !sessionOf(run).isEmpty()
            && ids.at(0) != sessionOf(run);
}

// The first bytes of a Windows program.
static const QByteArray windowsProgram("MZ\x90\0\x03\0\0\0\x04\0", 10);

static const QString noSteamBox
        = errorBox(QStringLiteral("Left 4 Dead starts through Steam, which was not found: install "
                                  "the Steam client, then press Launch again."));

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
    void modeOfRow_data();
    void modeOfRow();
    void launchesTheRow_data();
    void launchesTheRow();
    void gameStartsWhereWeRun_data();
    void gameStartsWhereWeRun();
    void gameOutlivesUs();
    void missingGameEndsAtOnce();
    void noLaunchRowStartsNothing();
    void rowsWithoutAMapOpenAndClose_data();
    void rowsWithoutAMapOpenAndClose();
    void isWindowsProgram_data();
    void isWindowsProgram();
    void steamCall_data();
    void steamCall();
#ifndef Q_OS_WIN
    void launchThroughSteam_data();
    void launchThroughSteam();
    void noSteamClient_data();
    void noSteamClient();
#endif
};

void LaunchTest::arguments_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<CampaignMode>("mode");
    QTest::addColumn<Difficulty>("difficulty");
    QTest::addColumn<Character>("character");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("versus map row, normal, infected")
            << "mymap01" << CampaignMode::Versus << Difficulty::Normal << Character::Infected
            << QStringList {"+z_difficulty", "normal",  "+mp_gamemode",  "versus",
                            "+map",          "mymap01", "+team_desired", "Infected"};
    QTest::newRow("cooperative, advanced, zoey")
            << "mymap01" << CampaignMode::Cooperative << Difficulty::Advanced << Character::Zoey
            << QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                            "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    QTest::newRow("cooperative, advanced, random")
            << "mymap01" << CampaignMode::Cooperative << Difficulty::Advanced << Character::Random
            << QStringList {"+z_difficulty", "hard", "+mp_gamemode", "coop", "+map", "mymap01"};

    QTest::newRow("easy") << "m" << CampaignMode::Cooperative << Difficulty::Easy
                          << Character::Random
                          << QStringList {"+z_difficulty", "easy", "+mp_gamemode",
                                          "coop",          "+map", "m"};
    QTest::newRow("impossible") << "m" << CampaignMode::Cooperative << Difficulty::Impossible
                                << Character::Random
                                << QStringList {"+z_difficulty", "impossible", "+mp_gamemode",
                                                "coop",          "+map",       "m"};
    QTest::newRow("bill") << "m" << CampaignMode::Survival << Difficulty::Normal << Character::Bill
                          << QStringList {"+z_difficulty", "normal",       "+mp_gamemode",
                                          "survival",      "+map",         "m",
                                          "+team_desired", "Survivor Bill"};
    QTest::newRow("francis") << "m" << CampaignMode::Survival << Difficulty::Normal
                             << Character::Francis
                             << QStringList {"+z_difficulty", "normal",
                                             "+mp_gamemode",  "survival",
                                             "+map",          "m",
                                             "+team_desired", "Survivor Francis"};
    QTest::newRow("louis") << "m" << CampaignMode::Survival << Difficulty::Normal
                           << Character::Louis
                           << QStringList {"+z_difficulty", "normal",        "+mp_gamemode",
                                           "survival",      "+map",          "m",
                                           "+team_desired", "Survivor Louis"};

    for (const char *map : {"two words", "\"quoted\" 'twice'", "+map", "-novid", "", " padded ",
                            "c:\\maps\\x", "trailing\\"}) {
        QTest::addRow("map name \"%s\"", map)
                << map << CampaignMode::Versus << Difficulty::Normal << Character::Random
                << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "versus", "+map", map};
    }
}

void LaunchTest::arguments()
{
    QFETCH(QString, map);
    QFETCH(CampaignMode, mode);
    QFETCH(Difficulty, difficulty);
    QFETCH(Character, character);
    QFETCH(QStringList, tail);

    const QStringList arguments = gameArguments(map, mode, difficulty, character);
    QCOMPARE(arguments, fixedStart + tail);
    QCOMPARE(arguments.size(), character == Character::Random ? 12 : 14);
    QCOMPARE(arguments.at(11), map);
}

void LaunchTest::modeOfRow_data()
{
    QTest::addColumn<QString>("topLevelText");
    QTest::addColumn<CampaignMode>("mode");
    QTest::newRow("Cooperative") << "Cooperative" << CampaignMode::Cooperative;
    QTest::newRow("Versus") << "Versus" << CampaignMode::Versus;
    QTest::newRow("Survival") << "Survival" << CampaignMode::Survival;
    // Only the mode rows' own texts, exactly, name a mode; the rest is Survival.
    for (const char *other : {"versus", "Cooperative ", "Coop", ""})
        QTest::addRow("top-level row \"%s\"", other) << other << CampaignMode::Survival;
}

// Every row below a top-level row has its mode, however deep.
void LaunchTest::modeOfRow()
{
    QFETCH(QString, topLevelText);
    QFETCH(CampaignMode, mode);
    QTreeWidgetItem top({topLevelText});
    auto *campaign = new QTreeWidgetItem(&top, {QStringLiteral("Cooperative")});
    auto *map = new QTreeWidgetItem(campaign, {QStringLiteral("Versus")});
    QCOMPARE(::modeOfRow(&top), mode);
    QCOMPARE(::modeOfRow(campaign), mode);
    QCOMPARE(::modeOfRow(map), mode);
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
    // One step down only, whatever the first child holds. Launch is disabled
    // on a mode row; its slot still takes the first child.
    QTest::newRow("mode row current, the slot called")
            << "Cooperative/Lone Pier|keys:Versus|press"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "versus", "+map", ""};
    QTest::newRow("campaign row of two maps")
            << "Versus/Harbor Run|Normal|Random"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                            "versus",        "+map",   "hr_docks"};
    // The rows moved onto apply their rules: Versus plays on Normal.
    QTest::newRow("arrow keys from a Cooperative campaign on Impossible to a Versus one")
            << "Cooperative/Lone Pier|Impossible|key:Shift+Tab|key:Down|key:Down"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                            "versus",        "+map",   "hr_docks"};
    QTest::newRow("Enter on a map row") << "Versus/Harbor Run|key:Down|key:Down|key:Return"
                                        << QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                                                        "versus",        "+map",   "hr_lighthouse"};
    QTest::newRow("keypad Enter on a single-map campaign row, from the start")
            << "|key:Down|key:Down|key:Enter"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode", "coop", "+map", "mymap01"};
    QTest::newRow("double-click on a map row")
            << "Versus/Harbor Run/Chapter 2: The Lighthouse|Infected|double-click"
            << QStringList {"+z_difficulty", "normal",        "+mp_gamemode",  "versus",
                            "+map",          "hr_lighthouse", "+team_desired", "Infected"};
    QTest::newRow("double-click on a single-map campaign row")
            << "Cooperative/Lone Pier|Advanced|Zoey|double-click"
            << QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                            "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    QTest::newRow("double-click, in a style that activates on one click")
            << "|single-click|click:Versus/Harbor Run/Chapter 1: The Docks|double-click"
            << QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                            "versus",        "+map",   "hr_docks"};
    // Keys alone: Tab enters each option group at its checked button, arrow
    // keys move and check, Return or Space presses Launch.
    QTest::newRow("keyboard alone, Return on Launch")
            << "|key:Down|key:Down|key:Tab|key:Up|key:Right|key:Tab|key:Down|key:Down|key:Right|"
               "key:Tab|key:Return"
            << QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                            "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    QTest::newRow("keyboard alone, Space on Launch, back with Shift+Tab")
            << "|key:End|key:Up|key:Up|key:Tab|key:Tab|key:Right|key:Tab|key:Shift+Tab|key:Shift+"
               "Tab|"
               "key:Tab|key:Tab|key:Space"
            << QStringList {"+z_difficulty", "normal",        "+mp_gamemode",  "versus",
                            "+map",          "hr_lighthouse", "+team_desired", "Infected"};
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
#ifdef Q_OS_WIN
    QSKIP("A shell-script game and Steam found through HOME; tst_windows checks this on Windows");
#endif
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame("#!/bin/sh\n"
                   "record=\"$(dirname \"$0\")/left4dead-arguments.txt\"\n"
                   "printf '%s\\n' \"$0\" \"$(pwd -P)\" \"$LAUNCH_TEST_PROBE\" \\\n"
                   "    \"$(cut -d' ' -f6 /proc/$$/stat) $$\" > \"$record.partial\"\n"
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
    // A game that is no Windows program starts itself, though Steam is there.
    const SteamClients clients;
    QProcessEnvironment environment = environmentWithHome(home.path());
    environment.insert(QStringLiteral("LAUNCH_TEST_PROBE"), QStringLiteral("probe value"));
    environment.insert(QStringLiteral("PATH"),
                       clients.path() + u':' + environment.value(QStringLiteral("PATH")));

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  workingFolder, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(recorded->size(), 4);
    const QString program = recorded->at(0);
    QVERIFY2(QFileInfo(program).isAbsolute(), qPrintable(program));
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
             QFileInfo(game.path() + QStringLiteral("/left4dead.exe")).canonicalFilePath());
    if (throughSteam)
        QVERIFY2(program.contains(u"/left 4 dead/"), qPrintable(program));
    QCOMPARE(recorded->at(1), QFileInfo(workingFolder).canonicalFilePath());
    QCOMPARE(recorded->at(2), QStringLiteral("probe value"));
    QVERIFY2(inOwnSession(recorded->at(3), run), qPrintable(recorded->at(3)));
    QCOMPARE(clients.waitForRecord(0), std::nullopt);
}

// The game waits until we have ended and our side of any pipe is gone, then
// writes to its standard output and error and leaves a mark; on a pipe whose
// reader has ended, the write kills it or fails, and no mark is left.
void LaunchTest::gameOutlivesUs()
{
#ifdef Q_OS_WIN
    QSKIP("A shell-script game, and SIGPIPE is a Unix signal");
#endif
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
#ifdef Q_OS_WIN
    QSKIP("Steam found through HOME; tst_windows checks this through the registry");
#endif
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
    // Launch is disabled there; its slot is called all the same.
    const ChildRun run
            = runChild(QStringLiteral("Cooperative/Lone Pier|keys:Survival|press"), game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY(run.lines.contains(QStringLiteral("current: Survival")));
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone after the press");
    QCOMPARE(game.waitForRecord(300), std::nullopt);
}

void LaunchTest::rowsWithoutAMapOpenAndClose_data()
{
    QTest::addColumn<QString>("mode");
    // Of the current row afterwards, if it has children.
    QTest::addColumn<QString>("expansion");
    // The child's rows start expanded.
    QTest::newRow("Enter on a campaign of two maps") << "Versus/Harbor Run|key:Return"
                                                     << "collapsed";
    QTest::newRow("Enter twice on it") << "Versus/Harbor Run|key:Return|key:Return"
                                       << "expanded";
    QTest::newRow("Enter on a mode row") << "Cooperative|key:Return"
                                         << "collapsed";
    QTest::newRow("double-click on a campaign of two maps") << "Versus/Harbor Run|double-click"
                                                            << "collapsed";
    QTest::newRow("double-click on a mode row") << "Versus|double-click"
                                                << "collapsed";
    QTest::newRow("a click, in a style that activates on one click")
            << "|single-click|click:Versus/Harbor Run/Chapter 1: The Docks|stay" << QString();
    // Shown as a mode row, with Launch disabled.
    QTest::newRow("Enter on a map row named like a mode")
            << "Versus/Harbor Run/Chapter 2: The Lighthouse|key:Down|key:Return" << QString();
}

// Enter and a double-click start nothing on a row without a map of its own,
// and open or close it as the tree does.
void LaunchTest::rowsWithoutAMapOpenAndClose()
{
    QFETCH(QString, mode);
    QFETCH(QString, expansion);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    const ChildRun run = runChild(mode, game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone");
    const QStringList expansions
            = run.lines.filter(QRegularExpression(QStringLiteral("^(expanded|collapsed)$")));
    QCOMPARE(expansions, expansion.isEmpty() ? QStringList() : QStringList(expansion));
    QCOMPARE(game.waitForRecord(300), std::nullopt);
}

void LaunchTest::isWindowsProgram_data()
{
    QTest::addColumn<QStringList>("entries"); // in Entries notation; the one tested is "x"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("windows");
    QTest::newRow("a Windows program") << QStringList("x") << windowsProgram << true;
    QTest::newRow("only MZ") << QStringList("x") << QByteArray("MZ") << true;
    QTest::newRow("M") << QStringList("x") << QByteArray("M") << false;
    QTest::newRow("empty") << QStringList("x") << QByteArray() << false;
    QTest::newRow("lower case") << QStringList("x") << QByteArray("mz\x90") << false;
    QTest::newRow("ZM") << QStringList("x") << QByteArray("ZM\x90") << false;
    QTest::newRow("a script") << QStringList("x") << QByteArray("#!/bin/sh\nMZ\n") << false;
    QTest::newRow("a native program") << QStringList("x")
                                      << QByteArray("\x7f"
                                                    "ELF\x02")
                                      << false;
    QTest::newRow("a link to a Windows program")
            << QStringList({"y", "x -> y"}) << windowsProgram << true;
    QTest::newRow("a dangling link") << QStringList("x -> y") << windowsProgram << false;
    QTest::newRow("a folder") << QStringList("x/") << windowsProgram << false;
    QTest::newRow("missing") << QStringList() << windowsProgram << false;
#ifndef Q_OS_WIN
    QTest::newRow("a FIFO") << QStringList("x|") << windowsProgram << false;
#endif
}

void LaunchTest::isWindowsProgram()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, windows);
    QUORVANE_SKIP_UNIX_ENTRIES(entries);
    const QTemporaryDir dir;
    const Entries made(dir.path(), entries, bytes);
    QCOMPARE(::isWindowsProgram(dir.filePath(QStringLiteral("x"))), windows);
    QCOMPARE(made.fifoReaders(), 0);
}

void LaunchTest::steamCall_data()
{
    QTest::addColumn<int>("preferred"); // a SteamClient, or -1 for none
    QTest::addColumn<QStringList>("found"); // the programs the lookup finds
    QTest::addColumn<QStringList>("call"); // program, then the arguments before the game's

    const QStringList all = {"steam", "flatpak", "snap"};
    const QStringList native = {"/bin/steam", "-applaunch", "500"};
    const QStringList flatpak
            = {"/bin/flatpak", "run", "com.valvesoftware.Steam", "-applaunch", "500"};
    const QStringList snap = {"/bin/snap", "run", "steam", "-applaunch", "500"};
    QTest::newRow("native") << int(SteamClient::Native) << all << native;
    QTest::newRow("Flatpak") << int(SteamClient::Flatpak) << all << flatpak;
    QTest::newRow("Snap") << int(SteamClient::Snap) << all << snap;
    QTest::newRow("none preferred") << -1 << all << native;
    QTest::newRow("none preferred, no native client")
            << -1 << QStringList({"snap", "flatpak"}) << flatpak;
    QTest::newRow("none preferred, only Snap") << -1 << QStringList("snap") << snap;
    QTest::newRow("Flatpak missing")
            << int(SteamClient::Flatpak) << QStringList({"snap", "steam"}) << native;
    QTest::newRow("native missing") << int(SteamClient::Native) << QStringList({"snap"}) << snap;
    QTest::newRow("Snap missing") << int(SteamClient::Snap) << QStringList({"flatpak"}) << flatpak;
    QTest::newRow("nothing") << int(SteamClient::Native) << QStringList() << QStringList();
    QTest::newRow("nothing, none preferred") << -1 << QStringList() << QStringList();
}

void LaunchTest::steamCall()
{
    QFETCH(int, preferred);
    QFETCH(QStringList, found);
    QFETCH(QStringList, call);
    const QStringList game
            = gameArguments("m", CampaignMode::Versus, Difficulty::Normal, Character::Zoey);
    const auto lookup = [&found](const QString &name) {
        return found.contains(name) ? QStringLiteral("/bin/") + name : QString();
    };
    const std::optional<ProgramCall> result = steamLaunchCall(
            preferred < 0 ? std::nullopt : std::optional<SteamClient>(SteamClient(preferred)),
            lookup, game);
    if (call.isEmpty()) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->program, call.first());
    QCOMPARE(result->arguments, call.mid(1) + game);
}

#ifndef Q_OS_WIN
void LaunchTest::launchThroughSteam_data()
{
    // "root N", "library of root N" or "working folder" (", HOME unset")
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("onPath"); // the stub clients
    QTest::addColumn<QStringList>("before"); // PATH entries ahead: "folder" or "no run bit"
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("call"); // the stub that ran, then what it received

    const QStringList all = {"steam", "flatpak", "snap"};
    const QStringList native = {"steam", "-applaunch", "500"};
    const QStringList flatpak = {"flatpak", "run", "com.valvesoftware.Steam", "-applaunch", "500"};
    const QStringList snap = {"snap", "run", "steam", "-applaunch", "500"};
    const QString zoey = QStringLiteral("Cooperative/Lone Pier|Advanced|Zoey");
    const QStringList zoeyTail = fixedStart
            + QStringList {"+z_difficulty", "hard",    "+mp_gamemode",  "coop",
                           "+map",          "mymap01", "+team_desired", "Survivor Zoey"};
    const QString random = QStringLiteral("Versus/Harbor Run/Chapter 2: The Lighthouse|Random");
    const QStringList randomTail
            = fixedStart + QStringList {"+z_difficulty", "normal", "+mp_gamemode",
                                        "versus",        "+map",   "hr_lighthouse"};

    const QList<QStringList> clientOfRoot = {native, native, native, flatpak, flatpak, snap};
    for (int root = 0; root < clientOfRoot.size(); ++root) {
        QTest::addRow("root %d", root) << QStringLiteral("root %1").arg(root) << all
                                       << QStringList() << zoey << clientOfRoot.at(root) + zoeyTail;
        QTest::addRow("library of root %d", root)
                << QStringLiteral("library of root %1").arg(root) << all << QStringList() << random
                << clientOfRoot.at(root) + randomTail;
    }
    QTest::newRow("working folder")
            << "working folder" << all << QStringList() << random << native + randomTail;
    QTest::newRow("working folder, HOME unset") << "working folder, HOME unset" << all
                                                << QStringList() << random << native + randomTail;
    QTest::newRow("working folder, no native client")
            << "working folder" << QStringList({"snap", "flatpak"}) << QStringList() << random
            << flatpak + randomTail;
    QTest::newRow("Flatpak root, only the native client")
            << "root 3" << QStringList("steam") << QStringList() << zoey << native + zoeyTail;
    QTest::newRow("native root, only Snap")
            << "root 0" << QStringList("snap") << QStringList() << zoey << snap + zoeyTail;
    QTest::newRow("a steam folder and a steam without its run bit passed over")
            << "root 0" << QStringList("flatpak") << QStringList({"folder", "no run bit"}) << zoey
            << flatpak + zoeyTail;
}

// The game is a Windows program in a game folder found below a Steam root,
// in a library that root lists, or in the working folder; the stub client
// that receives it records what it got and its session.
void LaunchTest::launchThroughSteam()
{
    QFETCH(QString, place);
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, before);
    QFETCH(QString, mode);
    QFETCH(QStringList, call);

    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame(windowsProgram);
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QTemporaryDir library;
    QString workingFolder = elsewhere.path();
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    const int root = place.section(u' ', -1).toInt();
    QString steamFolder = roots.at(root).path;
    const bool inWorkingFolder = place.startsWith(u"working folder");
    if (inWorkingFolder) {
        workingFolder = game.path();
    } else if (place.startsWith(u"library")) {
        QVERIFY(QDir().mkpath(steamFolder + QStringLiteral("/steamapps")));
        QFile list(steamFolder + QStringLiteral("/steamapps/libraryfolders.vdf"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("\"libraryfolders\" { \"1\" { \"path\" \"" + library.path().toUtf8() + "\" } }");
        steamFolder = library.path();
    }
    if (!inWorkingFolder) {
        const QString common = steamFolder + QStringLiteral("/steamapps/common");
        QVERIFY(QDir().mkpath(common));
        QVERIFY(QFile::link(game.path(), common + QStringLiteral("/left 4 dead")));
    }

    const SteamClients clients(onPath);
    std::vector<std::unique_ptr<QTemporaryDir>> passedOver;
    QStringList path;
    for (const QString &entry : before) {
        passedOver.push_back(std::make_unique<QTemporaryDir>());
        const QString steam = passedOver.back()->filePath(QStringLiteral("steam"));
        if (entry == u"folder") {
            QVERIFY(QDir().mkdir(steam));
            QVERIFY(QFile::setPermissions(steam,
                                          QFile::permissions(steam) | QFile::ExeOwner
                                                  | QFile::ExeGroup | QFile::ExeOther));
        } else {
            QFile script(steam);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n: > \"$(dirname \"$0\")/left4dead-arguments.txt\"\n");
        }
        path << passedOver.back()->path();
    }
    path << clients.path();
    QProcessEnvironment environment
            = environmentWithHome(place.endsWith(u"HOME unset") ? QString() : home.path());
    environment.insert(QStringLiteral("PATH"), path.join(u':'));

    const ChildRun run = runChild(mode, workingFolder, environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> recorded = clients.waitForRecord();
    QVERIFY2(recorded, "no Steam client started");
    QCOMPARE(recorded->size(), call.size() + 1);
    QCOMPARE(recorded->at(0), call.first());
    QCOMPARE(recorded->mid(2), call.mid(1));
    QVERIFY2(inOwnSession(recorded->at(1), run), qPrintable(recorded->at(1)));
    for (const auto &folder : passedOver)
        QCOMPARE(waitForRecordIn(folder->path(), 0), std::nullopt);
}

void LaunchTest::noSteamClient_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for a folder holding a steam folder
    QTest::newRow("no client on the PATH") << QStringLiteral("@");
    QTest::newRow("PATH empty") << QString("");
    QTest::newRow("PATH unset") << QString();
}

void LaunchTest::noSteamClient()
{
    QFETCH(QString, path);
    // An unset PATH searches the system's default one, where a real client
    // would be started.
    const QStringList defaultPath = {"/bin", "/usr/bin"};
    for (const char *client : {"steam", "flatpak", "snap"}) {
        if (path.isNull()
            && !QStandardPaths::findExecutable(QString::fromLatin1(client), defaultPath).isEmpty())
            QSKIP("a Steam client is installed on this system");
    }
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame(windowsProgram);
    QTemporaryDir home;
    QTemporaryDir folders;
    QVERIFY(QDir(folders.path()).mkdir(QStringLiteral("steam")));
    QProcessEnvironment environment = environmentWithHome(home.path());
    if (path.isNull())
        environment.remove(QStringLiteral("PATH"));
    else
        environment.insert(QStringLiteral("PATH"), QString(path).replace(u'@', folders.path()));

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  game.path(), environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList(noSteamBox));
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone after the box");
}
#endif

QUORVANE_TEST_MAIN(LaunchTest, launchAction)
#include "tst_launch.moc"
