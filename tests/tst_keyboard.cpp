// SPDX-License-Identifier: MIT
// The window used with the keyboard: the details panel follows the tree's
// current row however it moves, each action shows a row once, the start
// state survives the tree's taking the focus, removed rows leave nothing to
// launch, and Tab and the arrow keys reach every choice, visibly.
#include "testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

static const QSize ashPicture(30, 20);
static const QSize bridgesPicture(40, 10);
static const QSize harborPicture(50, 5);

// writeThreeCampaigns, with the campaigns' pictures.
static void writeCatalogue(const GameFolder &game)
{
    writeThreeCampaigns(game);
    game.writeMapsFile(QStringLiteral("ash.png"), pictureBytes(ashPicture));
    game.writeMapsFile(QStringLiteral("bridges.png"), pictureBytes(bridgesPicture));
    game.writeMapsFile(QStringLiteral("harbor.png"), pictureBytes(harborPicture));
}

template<typename T> static T *child(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

// The panel and the options, as one line to compare.
static QString describePanel(const QWidget &window)
{
    const auto *image = child<QLabel>(window, QStringLiteral("CampaignImageLabel"));
    QStringList checked;
    QStringList disabled;
    for (const QRadioButton *option : window.findChildren<QRadioButton *>()) {
        const QString name = option->objectName().remove(QStringLiteral("RadioButton"));
        if (option->isChecked())
            checked.append(name);
        if (!option->isEnabled())
            disabled.append(name);
    }
    checked.sort();
    disabled.sort();
    const QSize picture = image->pixmap().size();
    return QStringLiteral("[%1] [%2] %3x%4, Launch %5, checked %6, disabled %7")
            .arg(child<QLabel>(window, QStringLiteral("CampaignInformationLabel"))->text(),
                 image->text())
            .arg(picture.width())
            .arg(picture.height())
            .arg(child<QPushButton>(window, QStringLiteral("LaunchButton"))->isEnabled()
                         ? QStringLiteral("on")
                         : QStringLiteral("off"),
                 checked.join(u','), disabled.join(u','));
}

// The path of a row, as findRow takes it.
static QString rowPath(const QTreeWidgetItem *row)
{
    QStringList names;
    for (; row; row = row->parent())
        names.prepend(row->text(0));
    return names.join(u'/');
}

// What is wrong when Launch would start a row that the panel does not show;
// empty when nothing is.
static QString launchWithoutItsRow(const QWidget &window)
{
    if (!child<QPushButton>(window, QStringLiteral("LaunchButton"))->isEnabled())
        return QString();
    const QTreeWidgetItem *current
            = child<QTreeWidget>(window, QStringLiteral("CampaignList"))->currentItem();
    if (!current)
        return QStringLiteral("Launch is enabled with no current row");
    const QString shown = child<QLabel>(window, QStringLiteral("CampaignInformationLabel"))->text();
    const QString ofCurrent
            = QStringLiteral("Creator: %1\nURL: %2").arg(current->text(1), current->text(2));
    return shown == ofCurrent ? QString()
                              : QStringLiteral("Launch is enabled on %1, the panel shows [%2]")
                                        .arg(rowPath(current), shown);
}

static QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The widget that the keyboard reaches in `window`. After a message box the
// window is made active again, as a window manager does.
static QWidget *keyboardFocus(QWidget &window)
{
    if (!window.isActiveWindow())
        window.activateWindow();
    if (!waitForActive(&window) || !QApplication::focusWidget())
        qFatal("no keyboard focus in the window");
    return QApplication::focusWidget();
}

// Presses `keys` (a key sequence such as "Down" or "Shift+Tab") where the
// keyboard focus is, as a keyboard does.
static void pressKey(QWidget &window, const QString &keys)
{
    const QKeyCombination key = QKeySequence(keys)[0];
    QTest::keyClick(keyboardFocus(window), key.key(), key.keyboardModifiers());
}

// The window started on writeCatalogue's game folder, active, the keyboard
// focus where Qt puts it: in the tree.
class KeyboardWindow
{
public:
    KeyboardWindow()
        : started((writeCatalogue(game), game.path()))
    {
        if (!waitForActive(&started.window()))
            qFatal("the window did not become active");
    }

    // Runs one step of a table:
    //   key KEYS        presses KEYS where the focus is
    //   repeat N KEY    N presses of KEY held down (auto-repeat), one release
    //   type TEXT       types TEXT where the focus is
    //   click PATH      clicks the row at PATH
    //   check CAPTION   clicks the radio button of that caption
    //   expand PATH     opens the row at PATH, as an earlier action would have
    //   remove FOLDER   removes FOLDER below the game folder
    //   restore         makes the maps folder anew with the catalogue
    void run(const QString &step)
    {
        const QString verb = step.section(u' ', 0, 0);
        const QString rest = step.section(u' ', 1);
        if (verb == u"key") {
            pressKey(window(), rest);
        } else if (verb == u"repeat") {
            const int count = rest.section(u' ', 0, 0).toInt();
            const int key = QKeySequence(rest.section(u' ', 1))[0].key();
            for (int i = 0; i < count; ++i) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
                QApplication::sendEvent(keyboardFocus(window()), &press);
                // The event loop runs between the window system's events.
                QCoreApplication::processEvents();
            }
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(keyboardFocus(window()), &release);
        } else if (verb == u"type") {
            QTest::keyClicks(keyboardFocus(window()), rest);
        } else if (verb == u"click") {
            started.click(rest);
        } else if (verb == u"check") {
            auto *option = child<QRadioButton>(window(), rest + QStringLiteral("RadioButton"));
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        } else if (verb == u"expand") {
            row(rest)->setExpanded(true);
        } else if (verb == u"remove") {
            if (!QDir(game.path() + u'/' + rest).removeRecursively())
                qFatal("cannot remove %s", qPrintable(rest));
        } else if (verb == u"restore") {
            QDir().mkpath(game.mapsPath());
            writeCatalogue(game);
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }

    QWidget &window() const { return started.window(); }
    QTreeWidget *tree() const { return started.tree(); }
    QTreeWidgetItem *row(const QString &path) const
    {
        QTreeWidgetItem *found = findRow(tree(), path);
        if (!found)
            qFatal("no row %s", qPrintable(path));
        return found;
    }
    QString current() const { return rowPath(tree()->currentItem()); }
    int boxes() const { return int(started.catcher().boxes().size()); }

    GameFolder game;
    StartedWindow started;
};

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void panelFollowsTheCurrentRow_data();
    void panelFollowsTheCurrentRow();
    void oneShowingPerAction_data();
    void oneShowingPerAction();
    void startStateSurvivesTheFocus();
    void removedRows_data();
    void removedRows();
    void removedRowsWhileMoving();
    void focusOrder_data();
    void focusOrder();
    void focusIsVisible();
};

void KeyboardTest::panelFollowsTheCurrentRow_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("panel");

    const QString coopRules = QStringLiteral("checked Normal,Random, disabled Infected");
    const QString versusRules
            = QStringLiteral("checked Normal,Random, disabled Advanced,Easy,Impossible");
    const QString ashfall = QStringLiteral("[Creator: Ember Works\nURL: https://ash.example] [] "
                                           "30x20, Launch on, ")
            + coopRules;
    QTest::newRow("Down from the start")
            << QStringList({"key Down"}) << "Versus"
            << "[Mode: Versus\nNumber of Campaigns: 1] [Select a map] 0x0, Launch off, "
                    + versusRules;
    QTest::newRow("Right opens, Down enters")
            << QStringList({"key Right", "key Down"}) << "Cooperative/Ashfall Ridge" << ashfall;
    QTest::newRow("a campaign's second map")
            << QStringList({"key Right", "key Down", "key Right", "key Down", "key Down"})
            << "Cooperative/Ashfall Ridge/Ash Summit" << ashfall;
    QTest::newRow("Left, back to the campaign")
            << QStringList({"key Right", "key Down", "key Right", "key Down", "key Left"})
            << "Cooperative/Ashfall Ridge" << ashfall;
    QTest::newRow("End: a mode row without campaigns")
            << QStringList({"key End"}) << "Survival"
            << "[Mode: Survival\nNumber of Campaigns: 0] [Select a map] 0x0, Launch off, "
               "checked Normal,Random, disabled Advanced,Easy,Impossible,Infected";
    QTest::newRow("End, Home")
            << QStringList({"key Right", "key Down", "key End", "key Home"}) << "Cooperative"
            << "[Mode: Cooperative\nNumber of Campaigns: 2] [Select a map] 0x0, Launch off, "
                    + coopRules;
    QTest::newRow("Page Down") << QStringList({"key Right", "key Down", "key PgDown"}) << "Survival"
                               << "[Mode: Survival\nNumber of Campaigns: 0] [Select a map] 0x0, "
                                  "Launch off, checked Normal,Random, disabled "
                                  "Advanced,Easy,Impossible,Infected";
    QTest::newRow("Page Up") << QStringList({"key Right", "key End", "key PgUp"}) << "Cooperative"
                             << "[Mode: Cooperative\nNumber of Campaigns: 2] [Select a map] 0x0, "
                                "Launch off, "
                    + coopRules;
    QTest::newRow("a first letter") << QStringList({"type v"}) << "Versus"
                                    << "[Mode: Versus\nNumber of Campaigns: 1] [Select a map] "
                                       "0x0, Launch off, "
                    + versusRules;
    QTest::newRow("first letters of a campaign")
            << QStringList({"key Right", "type br"}) << "Cooperative/Broken Bridges"
            << "[Creator: River Crew\nURL: https://bridges.example] [] 40x10, Launch on, "
                    + coopRules;
    // Impossible under Cooperative, then the arrow keys onto a Versus
    // campaign: the Versus rules apply, as a click there gives.
    QTest::newRow("from Cooperative on Impossible to a Versus campaign")
            << QStringList({"expand Cooperative", "click Cooperative/Ashfall Ridge",
                            "check Impossible", "key Shift+Tab", "key Down", "key Down",
                            "key Right", "key Down"})
            << "Versus/Harbor Lights"
            << "[Creator: Dock Gang\nURL: https://harbor.example] [] 50x5, Launch on, "
                    + versusRules;
    QTest::newRow("Infected under Versus, then up to Cooperative")
            << QStringList({"expand Cooperative", "expand Versus", "click Versus/Harbor Lights",
                            "check Infected", "key Shift+Tab", "key Shift+Tab", "key Up", "key Up"})
            << "Cooperative/Broken Bridges"
            << "[Creator: River Crew\nURL: https://bridges.example] [] 40x10, Launch on, "
                    + coopRules;
}

// At every step the panel is what a click on the row made current gives.
void KeyboardTest::panelFollowsTheCurrentRow()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, current);
    QFETCH(QString, panel);
    KeyboardWindow opened;
    for (const QString &step : steps) {
        const QTreeWidgetItem *before = opened.tree()->currentItem();
        opened.run(step);
        if (!step.startsWith(u"key") && !step.startsWith(u"type"))
            continue;
        QVERIFY2(opened.tree()->currentItem(), qPrintable(step));
        if (opened.tree()->currentItem() == before)
            continue;
        const QString moved = describePanel(opened.window());
        clickRow(opened.tree(), opened.tree()->currentItem());
        QCOMPARE(moved, describePanel(opened.window()));
        // The click took the focus back to the tree.
        QCOMPARE(focusName(), QStringLiteral("CampaignList"));
    }
    QCOMPARE(opened.current(), current);
    QCOMPARE(describePanel(opened.window()), panel);
    QCOMPARE(opened.boxes(), 0);
}

void KeyboardTest::oneShowingPerAction_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("boxes");
    const QString removeMaps = QStringLiteral("remove left4dead/maps");
    QTest::newRow("a click that makes a row current")
            << QStringList({removeMaps, "expand Cooperative", "click Cooperative/Ashfall Ridge"})
            << 1;
    QTest::newRow("a click on the current row, twice")
            << QStringList({removeMaps, "expand Cooperative", "click Cooperative/Ashfall Ridge",
                            "click Cooperative/Ashfall Ridge", "click Cooperative/Ashfall Ridge"})
            << 3;
    QTest::newRow("clicks on one row after another")
            << QStringList({removeMaps, "expand Cooperative", "click Cooperative/Ashfall Ridge",
                            "click Cooperative/Broken Bridges", "click Cooperative"})
            << 2;
    QTest::newRow("a move onto a campaign")
            << QStringList({removeMaps, "key Right", "key Down"}) << 1;
    QTest::newRow("moves go on quietly")
            << QStringList({removeMaps, "key Right", "key Down", "key Down", "key Down",
                            "key Right", "key Down", "key Right", "key Down"})
            << 1;
    QTest::newRow("a click after moves tells again") << QStringList(
            {removeMaps, "key Right", "key Down", "key Down", "click Cooperative/Broken Bridges"})
                                                     << 2;
    QTest::newRow("moves after a click stay quiet")
            << QStringList({removeMaps, "expand Cooperative", "click Cooperative/Ashfall Ridge",
                            "key Down", "key Up"})
            << 1;
    QTest::newRow("the folder found again, then lost again") << QStringList(
            {removeMaps, "key Right", "key Down", "restore", "key Down", removeMaps, "key Up"})
                                                             << 2;
    QTest::newRow("left4dead lost")
            << QStringList({"remove left4dead", "key Right", "key Down", "key Down"}) << 1;
    QTest::newRow("an arrow key held over every row") << QStringList(
            {removeMaps, "expand Cooperative", "expand Cooperative/Ashfall Ridge", "expand Versus",
             "expand Versus/Harbor Lights", "repeat 12 Down", "repeat 12 Up"})
                                                      << 1;
    QTest::newRow("mode rows never tell")
            << QStringList({removeMaps, "key Down", "key Down", "key Home"}) << 0;
    QTest::newRow("the folder there, no box") << QStringList(
            {"expand Cooperative", "click Cooperative/Ashfall Ridge", "key Down", "key Down"})
                                              << 0;
}

void KeyboardTest::oneShowingPerAction()
{
    QFETCH(QStringList, steps);
    QFETCH(int, boxes);
    KeyboardWindow opened;
    for (const QString &step : steps)
        opened.run(step);
    QCOMPARE(opened.boxes(), boxes);
    const QString incorrect = errorBox(QStringLiteral("Incorrect Left 4 Dead folder"));
    QCOMPARE(opened.started.catcher().described(), QStringList(boxes, incorrect));
    QCOMPARE(launchWithoutItsRow(opened.window()), QString());
}

// Qt makes the first row current as the tree takes the focus; that is no
// choice of the user's, and the window stays as it started.
void KeyboardTest::startStateSurvivesTheFocus()
{
    KeyboardWindow opened;
    const QString start = describePanel(opened.window());
    QCOMPARE(start,
             QStringLiteral("[] [Select a map] 0x0, Launch off, checked Normal,Random, disabled "));
    // A showing of a campaign or map row would tell of this.
    opened.run(QStringLiteral("remove left4dead/maps"));
    QCOMPARE(focusName(), QStringLiteral("CampaignList"));
    QCOMPARE(opened.current(), QStringLiteral("Cooperative"));

    QStringList visited;
    for (const char *keys : {"Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Tab"}) {
        pressKey(opened.window(), QString::fromLatin1(keys));
        visited.append(focusName());
    }
    QCOMPARE(visited,
             QStringList({"NormalRadioButton", "RandomRadioButton", "CampaignList",
                          "RandomRadioButton", "NormalRadioButton", "RandomRadioButton"}));
    opened.tree()->clearFocus();
    opened.tree()->setFocus(Qt::OtherFocusReason);
    QCOMPARE(describePanel(opened.window()), start);
    QCOMPARE(opened.current(), QStringLiteral("Cooperative"));
    QCOMPARE(opened.boxes(), 0);

    // Enter on that row opens it, as for any mode row; then a move shows.
    QCOMPARE(focusName(), QStringLiteral("CampaignList"));
    pressKey(opened.window(), QStringLiteral("Return"));
    QVERIFY(opened.row(QStringLiteral("Cooperative"))->isExpanded());
    QCOMPARE(describePanel(opened.window()), start);
    pressKey(opened.window(), QStringLiteral("Down"));
    QCOMPARE(opened.current(), QStringLiteral("Cooperative/Ashfall Ridge"));
    QCOMPARE(opened.boxes(), 1);
}

void KeyboardTest::removedRows_data()
{
    QTest::addColumn<QString>("removed"); // a row's path, or "all" for the tree cleared
    QTest::addColumn<QString>("current"); // afterwards; empty for none
    // Before, the keys make Ash Summit current, Ashfall Ridge's second map.
    QTest::newRow("the current row") << "Cooperative/Ashfall Ridge/Ash Summit"
                                     << "Cooperative/Ashfall Ridge/Ash Road";
    QTest::newRow("its campaign") << "Cooperative/Ashfall Ridge"
                                  << "";
    QTest::newRow("its mode row") << "Cooperative"
                                  << "";
    QTest::newRow("its sibling") << "Cooperative/Ashfall Ridge/Ash Road"
                                 << "Cooperative/Ashfall Ridge/Ash Summit";
    QTest::newRow("the tree cleared") << "all"
                                      << "";
}

// Rows taken away, as a failed reload would: Launch never starts a row that
// is gone or one that nobody chose, and moving goes on.
void KeyboardTest::removedRows()
{
    QFETCH(QString, removed);
    QFETCH(QString, current);
    KeyboardWindow opened;
    for (const char *keys : {"Right", "Down", "Right", "Down", "Down"})
        pressKey(opened.window(), QString::fromLatin1(keys));
    QCOMPARE(opened.current(), QStringLiteral("Cooperative/Ashfall Ridge/Ash Summit"));
    const QString summit = describePanel(opened.window());
    // The event loop runs between the keys and the removal.
    QCoreApplication::processEvents();

    if (removed == u"all")
        opened.tree()->clear();
    else
        delete opened.row(removed);
    QCOMPARE(opened.tree()->currentItem() ? opened.current() : QString(), current);
    if (removed.endsWith(u"Ash Road")) {
        // The current row stays, and so does the panel.
        QCOMPARE(describePanel(opened.window()), summit);
    } else {
        QVERIFY(!child<QPushButton>(opened.window(), QStringLiteral("LaunchButton"))->isEnabled());
        QCOMPARE(child<QLabel>(opened.window(), QStringLiteral("CampaignImageLabel"))->text(),
                 QStringLiteral("Select a map"));
    }
    QCOMPARE(launchWithoutItsRow(opened.window()), QString());

    for (const char *keys : {"Down", "Up", "Home", "End", "Return"}) {
        pressKey(opened.window(), QString::fromLatin1(keys));
        QCOMPARE(launchWithoutItsRow(opened.window()), QString());
    }
    if (opened.tree()->topLevelItemCount() > 0) {
        pressKey(opened.window(), QStringLiteral("Home"));
        pressKey(opened.window(), QStringLiteral("Down"));
        QVERIFY(opened.tree()->currentItem());
        clickRow(opened.tree(), opened.tree()->currentItem());
        const QString clicked = describePanel(opened.window());
        pressKey(opened.window(), QStringLiteral("Up"));
        pressKey(opened.window(), QStringLiteral("Down"));
        QCOMPARE(describePanel(opened.window()), clicked);
    }
    QCOMPARE(opened.boxes(), 0);
}

// Every row the keys reach is removed in turn while moving on, until the tree
// is empty.
void KeyboardTest::removedRowsWhileMoving()
{
    KeyboardWindow opened;
    opened.tree()->expandAll();
    int moves = 0;
    while (opened.tree()->topLevelItemCount() > 0) {
        QVERIFY(++moves < 100);
        pressKey(opened.window(), QStringLiteral("Down"));
        QCOMPARE(launchWithoutItsRow(opened.window()), QString());
        QCoreApplication::processEvents();
        QTreeWidgetItem *row = opened.tree()->currentItem();
        if (row && row->childCount() == 0)
            delete row;
        else if (!row)
            delete opened.tree()->topLevelItem(0);
        QCOMPARE(launchWithoutItsRow(opened.window()), QString());
    }
    QVERIFY(!child<QPushButton>(opened.window(), QStringLiteral("LaunchButton"))->isEnabled());
    pressKey(opened.window(), QStringLiteral("Down"));
    pressKey(opened.window(), QStringLiteral("Return"));
    QCOMPARE(opened.boxes(), 0);
}

void KeyboardTest::focusOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("focus"); // after each key
    QTest::addColumn<QString>("checked"); // afterwards, as describePanel gives them

    const QStringList round = {"Tab", "Tab", "Tab", "Tab"};
    const QStringList back = {"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"};
    const QStringList order
            = {"NormalRadioButton", "RandomRadioButton", "LaunchButton", "CampaignList"};
    const QStringList campaign = {"key Right", "key Down"};
    // Launch is disabled, and so passed over, until a row can be launched.
    QTest::newRow("at the start") << QStringList() << round
                                  << QStringList({"NormalRadioButton", "RandomRadioButton",
                                                  "CampaignList", "NormalRadioButton"})
                                  << "Normal,Random";
    QTest::newRow("a campaign chosen") << campaign << round << order << "Normal,Random";
    QTest::newRow("a campaign chosen, backwards")
            << campaign << back
            << QStringList(
                       {"LaunchButton", "RandomRadioButton", "NormalRadioButton", "CampaignList"})
            << "Normal,Random";
    // Within a group the arrow keys move and check, past disabled buttons.
    QTest::newRow("Up, Right in the difficulty group")
            << campaign << QStringList({"Tab", "Up", "Right"})
            << QStringList({"NormalRadioButton", "EasyRadioButton", "AdvancedRadioButton"})
            << "Advanced,Random";
    QTest::newRow("Down, Down, Right in the character group")
            << campaign << QStringList({"Tab", "Tab", "Down", "Down", "Right", "Down"})
            << QStringList({"NormalRadioButton", "RandomRadioButton", "BillRadioButton",
                            "LouisRadioButton", "ZoeyRadioButton", "ZoeyRadioButton"})
            << "Normal,Zoey";
    QTest::newRow("Right from Random passes Infected, disabled in Cooperative")
            << campaign << QStringList({"Tab", "Tab", "Right"})
            << QStringList({"NormalRadioButton", "RandomRadioButton", "FrancisRadioButton"})
            << "Francis,Normal";
    QTest::newRow("Right from Random reaches Infected in Versus")
            << QStringList({"expand Versus", "click Versus/Harbor Lights"})
            << QStringList({"Tab", "Tab", "Right"})
            << QStringList({"NormalRadioButton", "RandomRadioButton", "InfectedRadioButton"})
            << "Infected,Normal";
    QTest::newRow("Normal alone in Versus")
            << QStringList({"expand Versus", "click Versus/Harbor Lights"})
            << QStringList({"Tab", "Up", "Right"})
            << QStringList({"NormalRadioButton", "NormalRadioButton", "NormalRadioButton"})
            << "Normal,Random";
    // Tab enters a group at its checked button, whoever checked it.
    QTest::newRow("Impossible chosen, then a Versus row") << QStringList(
            {"expand Cooperative", "expand Versus", "click Cooperative/Ashfall Ridge",
             "check Impossible", "click Versus/Harbor Lights"})
                                                          << round << order << "Normal,Random";
    QTest::newRow("Infected chosen, then a Cooperative row")
            << QStringList({"expand Cooperative", "expand Versus", "click Versus/Harbor Lights",
                            "check Infected", "click Cooperative/Broken Bridges"})
            << round << order << "Normal,Random";
    QTest::newRow("Zoey chosen with the arrow keys, then a round")
            << campaign
            << QStringList({"Tab", "Tab", "Down", "Down", "Right", "Tab", "Tab", "Tab", "Tab"})
            << QStringList({"NormalRadioButton", "RandomRadioButton", "BillRadioButton",
                            "LouisRadioButton", "ZoeyRadioButton", "LaunchButton", "CampaignList",
                            "NormalRadioButton", "ZoeyRadioButton"})
            << "Normal,Zoey";
}

void KeyboardTest::focusOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, focus);
    QFETCH(QString, checked);
    KeyboardWindow opened;
    for (const QString &step : steps)
        opened.run(step);
    QStringList visited;
    for (const QString &key : keys) {
        pressKey(opened.window(), key);
        visited.append(focusName());
    }
    QCOMPARE(visited, focus);
    QVERIFY2(describePanel(opened.window()).contains(QStringLiteral("checked ") + checked + u','),
             qPrintable(describePanel(opened.window())));
}

// Each stop of the keyboard is drawn otherwise while it has the focus: the
// tree, and within it its current row, from the start.
void KeyboardTest::focusIsVisible()
{
    KeyboardWindow opened;
    opened.run(QStringLiteral("key Right"));
    opened.run(QStringLiteral("key Down"));
    QStringList unmarked;
    for (const char *name :
         {"CampaignList", "NormalRadioButton", "RandomRadioButton", "LaunchButton"}) {
        QWidget *stop = child<QWidget>(opened.window(), QString::fromLatin1(name));
        QCOMPARE(focusName(), stop->objectName());
        const QImage focused = stop->grab().toImage();
        pressKey(opened.window(), QStringLiteral("Tab"));
        QVERIFY(!stop->hasFocus());
        if (stop->grab().toImage() == focused)
            unmarked.append(stop->objectName());
    }
    QCOMPARE(unmarked, QStringList());
}

QUORVANE_TEST_MAIN(KeyboardTest, nullptr)
#include "tst_keyboard.moc"
