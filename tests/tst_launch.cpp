// SPDX-License-Identifier: MIT
#include "tst_launch.h"

#include "expectedarguments.h"
#include "testsupport.h"
#include "widget.h"

#include "catalogue/widget_campaignrows.h"
#include "game/gamearguments.h"
#include "game/gamefolder.h"
#include "game/steamlaunch.h"

#include <QApplication>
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
// the child reports "launching" (see reportLaunching). If the
// process is still there after the steps, it reports "open" and, if the
// current row has children, whether it is expanded.
static int launchAction(const QString &mode, Widget &window)
{
    reportSession();
    // Keys go where the focus is, in the active window.
    if (!waitForActive(&window))
        qFatal("the window did not become active");
    QTreeWidget *tree = campaignTree(window);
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
                reportLaunching();
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            reportCurrent();
        } else if (step == u"double-click") {
            reportLaunching();
            doubleClickRow(tree, tree->currentItem());
        } else if (step == u"single-click") {
            tree->setStyle(&singleClick);
        } else if (step == u"press") {
            reportLaunching();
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
        reportLaunching();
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

const QByteArray windowsProgram("MZ\x90\0\x03\0\0\0\x04\0", 10);

QStringList boxes(const ChildRun &run)
{
    return run.lines.filter(QRegularExpression(QStringLiteral("^box: ")));
}

void LaunchTest::arguments_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<CampaignMode>("mode");
    QTest::addColumn<Difficulty>("difficulty");
    QTest::addColumn<Character>("character");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("versus map row, normal, infected")
            << "mymap01" << CampaignMode::Versus << Difficulty::Normal << Character::Infected
            << expectedGameArguments("normal", "versus", "mymap01", "Infected");
    QTest::newRow("cooperative, advanced, zoey")
            << "mymap01" << CampaignMode::Cooperative << Difficulty::Advanced << Character::Zoey
            << expectedGameArguments("hard", "coop", "mymap01", "Survivor Zoey");
    QTest::newRow("cooperative, advanced, random")
            << "mymap01" << CampaignMode::Cooperative << Difficulty::Advanced << Character::Random
            << expectedGameArguments("hard", "coop", "mymap01");

    QTest::newRow("easy") << "m" << CampaignMode::Cooperative << Difficulty::Easy
                          << Character::Random << expectedGameArguments("easy", "coop", "m");
    QTest::newRow("impossible") << "m" << CampaignMode::Cooperative << Difficulty::Impossible
                                << Character::Random
                                << expectedGameArguments("impossible", "coop", "m");
    QTest::newRow("bill") << "m" << CampaignMode::Survival << Difficulty::Normal << Character::Bill
                          << expectedGameArguments("normal", "survival", "m", "Survivor Bill");
    QTest::newRow("francis") << "m" << CampaignMode::Survival << Difficulty::Normal
                             << Character::Francis
                             << expectedGameArguments("normal", "survival", "m",
                                                      "Survivor Francis");
    QTest::newRow("louis") << "m" << CampaignMode::Survival << Difficulty::Normal
                           << Character::Louis
                           << expectedGameArguments("normal", "survival", "m", "Survivor Louis");

    for (const char *map : {"two words", "\"quoted\" 'twice'", "+map", "-novid", "", " padded ",
                            "c:\\maps\\x", "trailing\\"}) {
        QTest::addRow("map name \"%s\"", map)
                << map << CampaignMode::Versus << Difficulty::Normal << Character::Random
                << expectedGameArguments("normal", "versus", map);
    }
}

void LaunchTest::arguments()
{
    QFETCH(QString, map);
    QFETCH(CampaignMode, mode);
    QFETCH(Difficulty, difficulty);
    QFETCH(Character, character);
    QFETCH(QStringList, expected);

    const QStringList arguments = gameArguments(map, mode, difficulty, character);
    QCOMPARE(arguments, expected);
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
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("map row") << "Versus/Harbor Run/Chapter 2: The Lighthouse|Normal|Infected"
                             << expectedGameArguments("normal", "versus", "hr_lighthouse",
                                                      "Infected");
    QTest::newRow("single-map campaign row")
            << "Cooperative/Lone Pier|Advanced|Zoey"
            << expectedGameArguments("hard", "coop", "mymap01", "Survivor Zoey");
    // One step down only, whatever the first child holds. Launch is disabled
    // on a mode row; its slot still takes the first child.
    QTest::newRow("mode row current, the slot called")
            << "Cooperative/Lone Pier|keys:Versus|press"
            << expectedGameArguments("normal", "versus", "");
    QTest::newRow("campaign row of two maps")
            << "Versus/Harbor Run|Normal|Random"
            << expectedGameArguments("normal", "versus", "hr_docks");
    // The rows moved onto apply their rules: Versus plays on Normal.
    QTest::newRow("arrow keys from a Cooperative campaign on Impossible to a Versus one")
            << "Cooperative/Lone Pier|Impossible|key:Shift+Tab|key:Down|key:Down"
            << expectedGameArguments("normal", "versus", "hr_docks");
    QTest::newRow("Enter on a map row")
            << "Versus/Harbor Run|key:Down|key:Down|key:Return"
            << expectedGameArguments("normal", "versus", "hr_lighthouse");
    QTest::newRow("keypad Enter on a single-map campaign row, from the start")
            << "|key:Down|key:Down|key:Enter" << expectedGameArguments("normal", "coop", "mymap01");
    QTest::newRow("double-click on a map row")
            << "Versus/Harbor Run/Chapter 2: The Lighthouse|Infected|double-click"
            << expectedGameArguments("normal", "versus", "hr_lighthouse", "Infected");
    QTest::newRow("double-click on a single-map campaign row")
            << "Cooperative/Lone Pier|Advanced|Zoey|double-click"
            << expectedGameArguments("hard", "coop", "mymap01", "Survivor Zoey");
    QTest::newRow("double-click, in a style that activates on one click")
            << "|single-click|click:Versus/Harbor Run/Chapter 1: The Docks|double-click"
            << expectedGameArguments("normal", "versus", "hr_docks");
    // Keys alone: Tab enters each option group at its checked button, arrow
    // keys move and check, Return or Space presses Launch.
    QTest::newRow("keyboard alone, Return on Launch")
            << "|key:Down|key:Down|key:Tab|key:Up|key:Right|key:Tab|key:Down|key:Down|key:Right|"
               "key:Tab|key:Return"
            << expectedGameArguments("hard", "coop", "mymap01", "Survivor Zoey");
    QTest::newRow("keyboard alone, Space on Launch, back with Shift+Tab")
            << "|key:End|key:Up|key:Up|key:Tab|key:Tab|key:Right|key:Tab|key:Shift+Tab|key:Shift+"
               "Tab|"
               "key:Tab|key:Tab|key:Space"
            << expectedGameArguments("normal", "versus", "hr_lighthouse", "Infected");
}

void LaunchTest::launchesTheRow()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);

    const LaunchRun launch = runLaunchChild(mode, game);
    const ChildRun &run = launch.child;
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> &recorded = launch.record;
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expected);
}

void LaunchTest::noLaunchRowStartsNothing()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    // Launch is disabled there; its slot is called all the same.
    const StartWatch gameWatch(game.path());
    const ChildRun run
            = runChild(QStringLiteral("Cooperative/Lone Pier|keys:Survival|press"), game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY(run.lines.contains(QStringLiteral("current: Survival")));
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone after the press");
    QVERIFY2(gameWatch.nothingStarted(), "the game started");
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
    const StartWatch gameWatch(game.path());
    const ChildRun run = runChild(mode, game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone");
    const QStringList expansions
            = run.lines.filter(QRegularExpression(QStringLiteral("^(expanded|collapsed)$")));
    QCOMPARE(expansions, expansion.isEmpty() ? QStringList() : QStringList(expansion));
    QVERIFY2(gameWatch.nothingStarted(), "the game started");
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
    QTest::newRow("a folder") << QStringList("x/") << windowsProgram << false;
    QTest::newRow("missing") << QStringList() << windowsProgram << false;
}

void LaunchTest::isWindowsProgram()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, windows);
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

QUORVANE_TEST_MAIN(LaunchTest, launchAction)
