// SPDX-License-Identifier: MIT
// The window driven by a game controller: SDL's own virtual controller,
// inside the test process, pressed as a player presses a pad. Every button's
// journey to the game gives the stand-in game the arguments that the same
// journey by keys and clicks gives it; a held direction repeats as a held key
// does, no faster; controllers plugged in and out are taken and let go; a
// window that is not the active one ignores them; boxes are answered; a pad
// that reports nonsense moves nothing.
#include "testsupport.h"

#include "expectedarguments.h"
#include "gamepads.h"
#include "missionsupport.h"
#include "vpkpack.h"
#include "widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

// The suite's main is its own: SDL is not to rename it SDL_main on Windows.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <memory>

// Until the reader has taken a controller plugged in: it looks once a
// second while none is attached. Slowest seen: 1.0 s (debug, sanitizers,
// Wine; not yet measured under ./dev.sh stress).
constexpr TimeBound padFoundBound {"controller found", 4000};

// A controller of SDL's virtual-joystick driver, with every button and axis
// of a game controller in SDL's order, pressed by the test. The window's
// reader sees it as it sees a pad plugged in.
class VirtualPad
{
public:
    explicit VirtualPad(Widget &window)
        : gamepads(window.findChild<Gamepads *>(QStringLiteral("Gamepads")))
    {
        // Started as the window starts it once a controller's device node
        // is there: SDL's virtual controllers have none.
        if (!gamepads || !gamepads->start())
            qFatal("the window's reader did not start");
        SDL_VirtualJoystickDesc description {};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "Quorvane test pad";
        const int index = SDL_JoystickAttachVirtualEx(&description);
        if (index < 0)
            qFatal("no virtual controller: %s", SDL_GetError());
        joystick = SDL_JoystickOpen(index);
        if (!joystick)
            qFatal("the virtual controller does not open: %s", SDL_GetError());
        instance = SDL_JoystickInstanceID(joystick);
        QObject::connect(gamepads, &Gamepads::action, &context, [this](PadAction action) {
            actions.append(action);
            if (isDirection(action))
                sinceMove.start();
            // Let go inside the reading that saw the press, before it asks
            // for a repeat: a tap never repeats however slow the machine.
            if (releasing) {
                releasing();
                releasing = nullptr;
            }
        });
    }
    ~VirtualPad() { unplug(); }

    // Whether the window's reader has taken the controller.
    bool taken() const
    {
        return waitUntil(padFoundBound, [this] { return gamepads->attached() == 1; });
    }

    // Presses `button` and lets go as soon as the reader has seen it;
    // whether it asked for something. A direction waits first until the
    // last move is a repeat interval old, as taps no faster are dropped.
    bool tap(SDL_GameControllerButton button)
    {
        paceDirection(actionOfButton(padButton(button)));
        releasing = [this, button] { SDL_JoystickSetVirtualButton(joystick, button, 0); };
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        return sawAction() && waitUntil(windowEventBound, [this, button] {
                   return SDL_JoystickGetButton(joystick, button) == 0;
               });
    }

    // Pushes the left stick all the way along `axis` (to `value`) and back.
    bool flick(SDL_GameControllerAxis axis, Sint16 value)
    {
        paceDirection(PadAction::Up);
        releasing = [this, axis] { SDL_JoystickSetVirtualAxis(joystick, axis, 0); };
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        return sawAction() && waitUntil(windowEventBound, [this, axis] {
                   return SDL_JoystickGetAxis(joystick, axis) == 0;
               });
    }

    // Holds `button` (or lets it go) until the reader has read it so.
    bool hold(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        return waitUntil(windowEventBound, [this, button, down] {
            return SDL_JoystickGetButton(joystick, button) == (down ? 1 : 0);
        });
    }

    // Sets the left stick's `axis` to `value` until the reader has read it.
    bool setAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        return waitUntil(windowEventBound, [this, axis, value] {
            return SDL_JoystickGetAxis(joystick, axis) == value;
        });
    }

    // Pulls the controller out, whatever is held on it.
    void unplug()
    {
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance)
                SDL_JoystickDetachVirtual(index);
    }

    QList<PadAction> actions;
    Gamepads *gamepads;

private:
    bool sawAction()
    {
        const qsizetype before = actions.size();
        return waitUntil(windowEventBound, [this, before] { return actions.size() > before; });
    }
    void paceDirection(std::optional<PadAction> action)
    {
        if (action && isDirection(*action) && sinceMove.isValid())
            QTest::qWait(qMax<qint64>(0, Gamepads::repeatIntervalMs() - sinceMove.elapsed() + 1));
    }

    SDL_Joystick *joystick = nullptr;
    SDL_JoystickID instance = -1;
    QObject context;
    std::function<void()> releasing;
    QElapsedTimer sinceMove;
};

static SDL_GameControllerButton buttonNamed(const QString &name)
{
    static const QHash<QString, SDL_GameControllerButton> buttons {
            {QStringLiteral("a"), SDL_CONTROLLER_BUTTON_A},
            {QStringLiteral("b"), SDL_CONTROLLER_BUTTON_B},
            {QStringLiteral("x"), SDL_CONTROLLER_BUTTON_X},
            {QStringLiteral("y"), SDL_CONTROLLER_BUTTON_Y},
            {QStringLiteral("start"), SDL_CONTROLLER_BUTTON_START},
            {QStringLiteral("up"), SDL_CONTROLLER_BUTTON_DPAD_UP},
            {QStringLiteral("down"), SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {QStringLiteral("left"), SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {QStringLiteral("right"), SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    if (!buttons.contains(name))
        qFatal("no button %s", qPrintable(name));
    return buttons.value(name);
}

// A journey in a child, "keys:" or "pad:" and its steps separated by ',': pad steps (buttons
// "a", "down", ..., the stick "stick-up", "stick-down", "stick-left",
// "stick-right") on a virtual controller, or keys ("key:Down") on the tree
// and clicks ("click:AdvancedRadioButton") on the window's buttons. A step
// that launches ends the child; one that did not exits 3 after "open".
static int journeyAction(const QString &mode, Widget &window)
{
    if (!waitForActive(&window))
        qFatal("the window did not become active");
    QTreeWidget *tree = campaignTree(window);
    std::unique_ptr<VirtualPad> pad;
    if (mode.startsWith(u"pad:")) {
        pad = std::make_unique<VirtualPad>(window);
        if (!pad->taken())
            qFatal("the virtual controller was not taken");
    }
    for (const QString &step : mode.mid(mode.indexOf(u':') + 1).split(u',')) {
        if (step.startsWith(u"key:")) {
            const QKeyCombination key = QKeySequence(step.mid(4))[0];
            if (key.key() == Qt::Key_Return)
                reportLaunching();
            QTest::keyClick(tree, key.key(), key.keyboardModifiers());
        } else if (step.startsWith(u"click:")) {
            auto *button = window.findChild<QAbstractButton *>(step.mid(6));
            if (!button)
                qFatal("no button %s", qPrintable(step));
            if (button->objectName() == u"LaunchButton")
                reportLaunching();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (step.startsWith(u"stick-")) {
            const QString direction = step.mid(6);
            const bool vertical = direction == u"up" || direction == u"down";
            const bool back = direction == u"up" || direction == u"left";
            if (!pad->flick(vertical ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX,
                            back ? -32768 : 32767))
                qFatal("the stick's %s did nothing", qPrintable(direction));
        } else {
            if (step == u"a" || step == u"start")
                reportLaunching();
            if (!pad->tap(buttonNamed(step)))
                qFatal("the button %s did nothing", qPrintable(step));
        }
    }
    reportToParent(QStringLiteral("open"));
    return 3;
}

class GamepadTest : public QObject
{
    Q_OBJECT

private slots:
    void journeyAsByKeys_data();
    void journeyAsByKeys();
    void holdRepeatsAsKeysDo();
    void pluggedInAndOut();
    void inactiveWindowIgnoresIt();
    void boxesAnswered_data();
    void boxesAnswered();
    void nonsenseMovesNothing();
    void startsOnceADeviceAppears_data();
    void startsOnceADeviceAppears();
};

void GamepadTest::journeyAsByKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QStringList>("expected");
    const QString toAshRoad = QStringLiteral("key:Right,key:Down,key:Right,key:Down");
    QTest::newRow("D-pad to a map, A") << toAshRoad + QStringLiteral(",key:Return")
                                       << QStringLiteral("pad:right,down,right,down,a")
                                       << expectedGameArguments("normal", "coop", "ar_road");
    QTest::newRow("stick to a map, A")
            << toAshRoad + QStringLiteral(",key:Return")
            << QStringLiteral("pad:stick-right,stick-down,stick-right,stick-down,a")
            << expectedGameArguments("normal", "coop", "ar_road");
    QTest::newRow("down and up, Start on a campaign row")
            << QStringLiteral("key:Right,key:Down,key:Down,key:Up,click:LaunchButton")
            << QStringLiteral("pad:right,down,down,up,start")
            << expectedGameArguments("normal", "coop", "ar_road");
    QTest::newRow("stick up, Start on a campaign row")
            << QStringLiteral("key:Right,key:Down,key:Down,key:Up,click:LaunchButton")
            << QStringLiteral("pad:stick-right,stick-down,stick-down,stick-up,start")
            << expectedGameArguments("normal", "coop", "ar_road");
    QTest::newRow("A on a one-map campaign")
            << QStringLiteral("key:Right,key:Down,key:Down,key:Return")
            << QStringLiteral("pad:right,down,down,a")
            << expectedGameArguments("normal", "coop", "bb_one");
    QTest::newRow("A opens a campaign row, then launches a map")
            << QStringLiteral("key:Right,key:Down,key:Return,key:Down,key:Down,key:Return")
            << QStringLiteral("pad:right,down,a,down,down,a")
            << expectedGameArguments("normal", "coop", "ar_summit");
    QTest::newRow("B to the parent, B closes it")
            << toAshRoad + QStringLiteral(",key:Left,key:Left,key:Down,key:Return")
            << QStringLiteral("pad:right,down,right,down,b,b,down,a")
            << expectedGameArguments("normal", "coop", "bb_one");
    QTest::newRow("left to the parent, left closes it")
            << toAshRoad + QStringLiteral(",key:Left,key:Left,key:Down,key:Return")
            << QStringLiteral("pad:right,down,right,down,left,left,down,a")
            << expectedGameArguments("normal", "coop", "bb_one");
    // Difficulties in reading order: Easy, Advanced / Normal, Impossible;
    // characters: Random, Infected / Bill, Francis / Louis, Zoey, Infected
    // disabled in Cooperative.
    QTest::newRow("X and Y in Cooperative")
            << toAshRoad
                    + QStringLiteral(",click:ImpossibleRadioButton,click:EasyRadioButton,"
                                     "click:BillRadioButton,click:FrancisRadioButton,"
                                     "click:LouisRadioButton,key:Return")
            << QStringLiteral("pad:right,down,right,down,x,x,y,y,y,a")
            << expectedGameArguments("easy", "coop", "ar_road", "Survivor Louis");
    QTest::newRow("X and Y round again")
            << toAshRoad
                    + QStringLiteral(",click:AdvancedRadioButton,click:RandomRadioButton,"
                                     "key:Return")
            << QStringLiteral("pad:right,down,right,down,x,x,x,y,y,y,y,y,a")
            << expectedGameArguments("hard", "coop", "ar_road");
    QTest::newRow("Versus: X stays on Normal, Y reaches Infected")
            << QStringLiteral("key:Down,key:Right,key:Down,key:Right,key:Down,"
                              "click:InfectedRadioButton,key:Return")
            << QStringLiteral("pad:down,right,down,right,down,x,y,a")
            << expectedGameArguments("normal", "versus", "hl_pier", "Infected");
}

void GamepadTest::journeyAsByKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, pad);
    QFETCH(QStringList, expected);
    GameFolder game;
    writeThreeCampaigns(game);
    std::optional<QStringList> records[2];
    int run = 0;
    for (const QString &mode : {QStringLiteral("keys:") + keys, pad}) {
        const LaunchRun launch = runLaunchChild(mode, game);
        QVERIFY2(launch.child.finished, qPrintable(mode));
        if (launch.child.exitCode != 0)
            qWarning("%s", launch.child.errors.constData());
        QCOMPARE(launch.child.exitCode, 0);
        QVERIFY2(!launch.child.lines.contains(QStringLiteral("open")), "nothing launched");
        QVERIFY2(launch.record, qPrintable(mode));
        records[run++] = launch.record;
        QFile::remove(QDir(game.path()).filePath(QStringLiteral("left4dead-arguments.txt")));
    }
    QCOMPARE(*records[1], *records[0]);
    QCOMPARE(*records[0], expected);
}

// The window of an in-process test: its tree has the focus and the first
// mode row open, so that Down has rows to go through.
struct PadWindow
{
    explicit PadWindow(const GameFolder &game)
        : here(game.path())
    {
        if (!showExposed(&window) || !waitForActive(&window))
            qFatal("the window did not come up");
        tree = campaignTree(window);
    }
    QString current() const
    {
        return tree->currentItem() ? tree->currentItem()->text(0) : QString();
    }
    WorkingFolder here;
    Widget window;
    QTreeWidget *tree = nullptr;
};

// Many campaigns, for a long way down.
static void writeManyCampaigns(const GameFolder &game, int count)
{
    for (int index = 0; index < count; ++index)
        game.writeMapsFile(QStringLiteral("c%1.launcher").arg(index, 2, 10, QChar(u'0')),
                           QStringLiteral("Campaign %1\ncooperative\nCrew\nhttps://c.example\n"
                                          "c.png\nOne\nc%1_one\nTwo\nc%1_two\n")
                                   .arg(index, 2, 10, QChar(u'0'))
                                   .toUtf8());
}

void GamepadTest::holdRepeatsAsKeysDo()
{
    GameFolder game;
    writeManyCampaigns(game, 60);
    const BoxCatcher boxes;
    PadWindow shown(game);
    VirtualPad pad(shown.window);
    QVERIFY(pad.taken());
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    QCOMPARE(shown.current(), QStringLiteral("Cooperative"));
    QElapsedTimer held;
    held.start();
    QVERIFY(pad.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    // The press moves at once, the repeat begins after the delay.
    QVERIFY(waitUntil(windowEventBound, [&pad] { return pad.actions.size() == 2; }));
    QVERIFY2(held.elapsed() >= Gamepads::repeatDelayMs || pad.actions.size() == 2,
             "repeated before the delay");
    QVERIFY(waitUntil(windowEventBound, [&pad] { return pad.actions.size() >= 6; }));
    QVERIFY2(held.elapsed() >= Gamepads::repeatDelayMs, "repeated before the delay");
    QVERIFY(pad.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
    const qint64 heldMs = held.elapsed();
    const qsizetype moves = pad.actions.size() - 1;
    QVERIFY2(moves <= movesOfHold(heldMs, Gamepads::repeatDelayMs, Gamepads::repeatIntervalMs()),
             qPrintable(QStringLiteral("%1 moves in %2 ms").arg(moves).arg(heldMs)));
    QCOMPARE(pad.actions.mid(1), QList<PadAction>(moves, PadAction::Down));
    // As many rows down as moves, as Down pressed as often takes the tree.
    QCOMPARE(shown.current(), QStringLiteral("Campaign %1").arg(moves - 1, 2, 10, QChar(u'0')));
    // Let go, nothing more comes: the next reading's move is the next tap's.
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP));
    QCOMPARE(pad.actions.size(), moves + 2);
    QCOMPARE(pad.actions.last(), PadAction::Up);
}

void GamepadTest::pluggedInAndOut()
{
    GameFolder game;
    writeThreeCampaigns(game);
    const BoxCatcher boxes;
    PadWindow shown(game);
    auto *gamepads = shown.window.findChild<Gamepads *>(QStringLiteral("Gamepads"));
    QVERIFY(gamepads);
    {
        VirtualPad pad(shown.window);
        QVERIFY(pad.taken());
        // Untouched, it is read less often than in use.
        QCOMPARE(gamepads->pollInterval(), Gamepads::restMs);
        QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
        QCOMPARE(gamepads->pollInterval(), Gamepads::pollMs);
        // Pulled out while Down is held: no repeat comes after.
        QVERIFY(pad.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
        QVERIFY(waitUntil(windowEventBound, [&pad] { return pad.actions.size() == 2; }));
        pad.unplug();
        QVERIFY(waitUntil(windowEventBound, [gamepads] { return gamepads->attached() == 0; }));
        QCOMPARE(gamepads->pollInterval(), Gamepads::lookMs);
        QCOMPARE(shown.current(), QStringLiteral("Ashfall Ridge"));
        QTest::qWait(Gamepads::repeatDelayMs + 4 * Gamepads::repeatIntervalMs());
        QCOMPARE(pad.actions.size(), 2);
    }
    QCOMPARE(shown.current(), QStringLiteral("Ashfall Ridge"));
    // Another plugged in is taken and drives the window.
    VirtualPad again(shown.window);
    QVERIFY(again.taken());
    QVERIFY(again.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    QCOMPARE(shown.current(), QStringLiteral("Broken Bridges"));
    QCOMPARE(again.actions, QList<PadAction> {PadAction::Down});
}

void GamepadTest::inactiveWindowIgnoresIt()
{
    GameFolder game;
    writeThreeCampaigns(game);
    const BoxCatcher boxes;
    PadWindow shown(game);
    VirtualPad pad(shown.window);
    QVERIFY(pad.taken());
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    const QStringList before = treeLines(shown.tree);
    QCOMPARE(shown.current(), QStringLiteral("Broken Bridges"));
    auto *normal = shown.window.findChild<QRadioButton *>(QStringLiteral("NormalRadioButton"));
    auto *random = shown.window.findChild<QRadioButton *>(QStringLiteral("RandomRadioButton"));
    QVERIFY(normal->isChecked() && random->isChecked());

    // Another window has the focus.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    QVERIFY(showExposed(&other));
    other.activateWindow();
    QVERIFY(waitForActive(&other));
    for (const SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_B,
          SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_A,
          SDL_CONTROLLER_BUTTON_DPAD_RIGHT})
        QVERIFY(pad.tap(button));
    // Each reached the window, after the reading that saw it.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(shown.current(), QStringLiteral("Broken Bridges"));
    QCOMPARE(treeLines(shown.tree), before);
    QVERIFY(normal->isChecked() && random->isChecked());

    // Active again: the pad drives it.
    shown.window.activateWindow();
    QVERIFY(waitForActive(&shown.window));
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP));
    QVERIFY(waitUntil(windowEventBound,
                      [&shown] { return shown.current() == QStringLiteral("Ashfall Ridge"); }));
}

void GamepadTest::boxesAnswered_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("installed");
    const QByteArray campaign = vpkPack(addonFiles(
            QStringLiteral("gift.txt"), missionText("Gift", "coop=gh_one", "Gift Hill")));
    QTest::newRow("question, A: its default button, Install")
            << campaign << QStringLiteral("a") << QStringLiteral("Install") << true;
    QTest::newRow("question, B: its escape button, Cancel")
            << campaign << QStringLiteral("b") << QStringLiteral("Install") << false;
    // The error box's one button has the focus, which makes it the default.
    QTest::newRow("error, A: OK") << QByteArray("not a pack\n") << QStringLiteral("a")
                                  << QStringLiteral("Error") << false;
    QTest::newRow("error, B: OK") << QByteArray("not a pack\n") << QStringLiteral("b")
                                  << QStringLiteral("Error") << false;
}

// A box that an install brings up, answered with the pad alone.
void GamepadTest::boxesAnswered()
{
    QFETCH(QByteArray, offered);
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(bool, installed);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    const TemporaryFolder download;
    const QString offeredPath = QDir(download.path()).filePath(QStringLiteral("gift.vpk"));
    writeFile(offeredPath, offered);
    PadWindow shown(game);
    VirtualPad pad(shown.window);
    QVERIFY(pad.taken());
    QStringList seen;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *shownBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shownBox || !seen.isEmpty())
            return;
        seen.append(shownBox->windowTitle());
        if (!pad.tap(buttonNamed(button)))
            qFatal("the box took no press");
    });
    answer.start();
    shown.window.installOffered({offeredPath});
    answer.stop();
    QCOMPARE(seen, QStringList {box});
    QCOMPARE(QFile::exists(QDir(game.path()).filePath(QStringLiteral("left4dead/addons/gift.vpk"))),
             installed);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// A stick jittering around the centre, buttons without a meaning pressed
// over and over, a flood of taps: never more moves than keys would make.
void GamepadTest::nonsenseMovesNothing()
{
    GameFolder game;
    writeThreeCampaigns(game);
    const BoxCatcher boxes;
    PadWindow shown(game);
    VirtualPad pad(shown.window);
    QVERIFY(pad.taken());
    QVERIFY(pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    pad.actions.clear();
    for (int step = 0; step < 40; ++step) {
        const Sint16 value = static_cast<Sint16>((step % 2 ? 1 : -1) * (4000 + 300 * step));
        QVERIFY(pad.setAxis(step % 3 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX,
                            value));
        QVERIFY(pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, static_cast<Sint16>(-value * 2)));
    }
    for (const SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_BACK,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
        QVERIFY(pad.hold(button, true));
        QVERIFY(pad.hold(button, false));
    }
    QCOMPARE(pad.actions, QList<PadAction>());
    QCOMPARE(shown.current(), QStringLiteral("Cooperative"));
    QVERIFY(pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    QVERIFY(pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));

    // Down pressed and let go at every reading: no faster than the repeat.
    QElapsedTimer flood;
    flood.start();
    for (int tap = 0; tap < 30; ++tap) {
        QVERIFY(pad.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
        QVERIFY(pad.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
    }
    const qint64 floodMs = flood.elapsed();
    QVERIFY(!pad.actions.isEmpty());
    QVERIFY2(pad.actions.size() <= floodMs / Gamepads::repeatIntervalMs() + 1,
             qPrintable(QStringLiteral("%1 moves in %2 ms").arg(pad.actions.size()).arg(floodMs)));
    QCOMPARE(pad.actions, QList<PadAction>(pad.actions.size(), PadAction::Down));
}

void GamepadTest::startsOnceADeviceAppears_data()
{
    QTest::addColumn<bool>("inputFolderThere");
    QTest::newRow("input/ there, empty") << true;
    QTest::newRow("input/ made with the device") << false;
}

// With no device node a controller could be read from, SDL is not loaded
// after the first paint; a node that appears starts it.
void GamepadTest::startsOnceADeviceAppears()
{
    QFETCH(bool, inputFolderThere);
    const TemporaryFolder dev;
    if (inputFolderThere)
        QVERIFY(QDir().mkpath(dev.filePath(QStringLiteral("input"))));
    Gamepads gamepads(nullptr, dev.path());
    gamepads.startOncePainted();
    QWidget window;
    QVERIFY(showExposed(&window));
    QCoreApplication::processEvents();
    QVERIFY(!gamepads.isStarted());
    QVERIFY(QDir().mkpath(dev.filePath(QStringLiteral("input"))));
    // The folder's own news first, where it is new, so that the device
    // comes into a folder watched since.
    QTest::qWait(100);
    writeFile(dev.filePath(QStringLiteral("input/event5")), {});
    QVERIFY(waitUntil(windowEventBound, [&] { return gamepads.isStarted(); }));
}

QUORVANE_TEST_MAIN(GamepadTest, journeyAction)
#include "tst_gamepad.moc"
