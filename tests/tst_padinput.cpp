// SPDX-License-Identifier: MIT
// What a controller's buttons and left stick ask of the window: the meaning
// of each button, the stick's directions with their dead zone, the repeat of
// a held direction and its bound under a flood, the next enabled option in
// reading order.
#include "coresupport.h"

#include "io/controllernodes.h"
#include "io/padinput.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<PadAction>)
Q_DECLARE_METATYPE(std::optional<int>)

class PadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonActions_data();
    void buttonActions();
    void stick_data();
    void stick();
    void jitterNeverMoves();
    void holdRepeats_data();
    void holdRepeats();
    void motionOfHold();
    void floodMovesNoFasterThanKeys();
    void releaseStopsOnlyItsOwnSource();
    void nextOption_data();
    void nextOption();
    void readingOrderOfOptions();
    void controllerNodes_data();
    void controllerNodes();
};

static constexpr int delayMs = 500;
static constexpr int intervalMs = 33;

void PadInputTest::buttonActions_data()
{
    QTest::addColumn<int>("sdlButton");
    QTest::addColumn<std::optional<PadAction>>("action");
    // SDL_GameControllerButton's numbers, written out apart from the enum.
    QTest::newRow("A") << 0 << std::optional(PadAction::Accept);
    QTest::newRow("B") << 1 << std::optional(PadAction::Back);
    QTest::newRow("X") << 2 << std::optional(PadAction::NextDifficulty);
    QTest::newRow("Y") << 3 << std::optional(PadAction::NextCharacter);
    QTest::newRow("Back") << 4 << std::optional<PadAction>();
    QTest::newRow("Guide") << 5 << std::optional<PadAction>();
    QTest::newRow("Start") << 6 << std::optional(PadAction::Launch);
    QTest::newRow("left stick press") << 7 << std::optional<PadAction>();
    QTest::newRow("right shoulder") << 10 << std::optional<PadAction>();
    QTest::newRow("D-pad up") << 11 << std::optional(PadAction::Up);
    QTest::newRow("D-pad down") << 12 << std::optional(PadAction::Down);
    QTest::newRow("D-pad left") << 13 << std::optional(PadAction::Left);
    QTest::newRow("D-pad right") << 14 << std::optional(PadAction::Right);
    QTest::newRow("misc1 (SDL 2.0.14)") << 15 << std::optional<PadAction>();
    QTest::newRow("invalid") << -1 << std::optional<PadAction>();
    QTest::newRow("far out") << 1000 << std::optional<PadAction>();
}

void PadInputTest::buttonActions()
{
    QFETCH(int, sdlButton);
    QFETCH(std::optional<PadAction>, action);
    QCOMPARE(actionOfButton(padButton(sdlButton)), action);
}

void PadInputTest::stick_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<std::optional<PadAction>>("held");
    QTest::addColumn<std::optional<PadAction>>("direction");
    const std::optional<PadAction> none;
    const auto up = std::optional(PadAction::Up);
    const auto down = std::optional(PadAction::Down);
    const auto left = std::optional(PadAction::Left);
    const auto right = std::optional(PadAction::Right);
    QTest::newRow("centre") << 0 << 0 << none << none;
    QTest::newRow("just short of taking") << 0 << 16383 << none << none;
    QTest::newRow("half way down") << 0 << 16384 << none << down;
    QTest::newRow("full up") << 0 << -32768 << none << up;
    QTest::newRow("full left") << -32768 << 0 << none << left;
    QTest::newRow("full right") << 32767 << 0 << none << right;
    QTest::newRow("diagonal, further down") << 20000 << 21000 << none << down;
    QTest::newRow("diagonal, further right") << 21000 << 20000 << none << right;
    QTest::newRow("exact diagonal: up and down win") << -20000 << -20000 << none << up;
    QTest::newRow("held down, back to a third") << 0 << 10924 << down << down;
    QTest::newRow("held down, within a third") << 0 << 10923 << down << none;
    QTest::newRow("held down, swung up") << 0 << -30000 << down << up;
    QTest::newRow("held down, swung sideways") << 30000 << 12000 << down << down;
    QTest::newRow("held left, within a third") << -5000 << 0 << left << none;
}

void PadInputTest::stick()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(std::optional<PadAction>, held);
    QFETCH(std::optional<PadAction>, direction);
    QCOMPARE(stickDirection(x, y, held), direction);
}

// Values all around the centre, out to just short of taking a direction:
// not one move.
void PadInputTest::jitterNeverMoves()
{
    std::optional<PadAction> held;
    for (int step = 0; step < 4000; ++step) {
        const int x = ((step * 7919) % 32767) - 16383;
        const int y = ((step * 104729) % 32767) - 16383;
        held = stickDirection(x, y, held);
        QVERIFY2(!held, qPrintable(QStringLiteral("moved at (%1, %2)").arg(x).arg(y)));
    }
}

void PadInputTest::holdRepeats_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::addColumn<qint64>("moves");
    QTest::newRow("pressed") << qint64(0) << qint64(1);
    QTest::newRow("just before the delay") << qint64(499) << qint64(1);
    QTest::newRow("at the delay") << qint64(500) << qint64(2);
    QTest::newRow("one interval after") << qint64(533) << qint64(3);
    QTest::newRow("a second") << qint64(1000) << qint64(2 + 500 / 33);
    QTest::newRow("ten minutes") << qint64(600000) << qint64(2 + 599500 / 33);
}

void PadInputTest::holdRepeats()
{
    QFETCH(qint64, heldMs);
    QFETCH(qint64, moves);
    QCOMPARE(movesOfHold(heldMs, delayMs, intervalMs), moves);
}

// Held for minutes, asked every millisecond or rarely: one move a call at
// most, as many as the keyboard's repeat makes at most.
void PadInputTest::motionOfHold()
{
    PadMotion motion(delayMs, intervalMs);
    QCOMPARE(motion.press(PadAction::Down, 1, 1000), std::optional(PadAction::Down));
    QVERIFY(motion.holding());
    qint64 moves = 1;
    for (qint64 now = 1000; now <= 1499; ++now)
        QCOMPARE(motion.repeat(now), std::optional<PadAction>());
    for (qint64 now = 1500; now < 1000 + 180000; ++now)
        if (motion.repeat(now)) {
            QCOMPARE(motion.repeat(now), std::optional<PadAction>());
            ++moves;
        }
    QCOMPARE(moves, movesOfHold(179999, delayMs, intervalMs));
    // A late call makes one move, not the ones it missed.
    QCOMPARE(motion.repeat(1000 + 190000), std::optional(PadAction::Down));
    QCOMPARE(motion.repeat(1000 + 190000), std::optional<PadAction>());
    motion.release(1);
    QVERIFY(!motion.holding());
    QCOMPARE(motion.repeat(1000 + 200000), std::optional<PadAction>());
}

// Presses and releases by the hundred a second, of one button or of
// several sources: no more moves than the keyboard's repeat rate allows.
void PadInputTest::floodMovesNoFasterThanKeys()
{
    PadMotion motion(delayMs, intervalMs);
    int moves = 0;
    for (qint64 now = 0; now < 10000; now += 2) {
        const PadAction action = (now / 2) % 3 ? PadAction::Down : PadAction::Up;
        if (motion.press(action, static_cast<int>(now % 5), now))
            ++moves;
        if (motion.repeat(now + 1))
            ++moves;
        motion.release(static_cast<int>(now % 5));
    }
    QVERIFY2(moves <= 10000 / intervalMs + 1, qPrintable(QString::number(moves)));
    QVERIFY(moves >= 10000 / intervalMs / 2);
    // Buttons that are not directions do not hold or repeat.
    PadMotion other(delayMs, intervalMs);
    QCOMPARE(other.press(PadAction::Left, 1, 0), std::optional(PadAction::Left));
    QVERIFY(!other.holding());
    QCOMPARE(other.repeat(5000), std::optional<PadAction>());
}

void PadInputTest::releaseStopsOnlyItsOwnSource()
{
    PadMotion motion(delayMs, intervalMs);
    QCOMPARE(motion.press(PadAction::Down, 1, 0), std::optional(PadAction::Down));
    QCOMPARE(motion.press(PadAction::Up, 2, 100), std::optional(PadAction::Up));
    // The first source let go: the latest press goes on repeating.
    motion.release(1);
    QCOMPARE(motion.repeat(600), std::optional(PadAction::Up));
    motion.release(2);
    QCOMPARE(motion.repeat(700), std::optional<PadAction>());
    // A new press within an interval of the last move waits.
    QCOMPARE(motion.press(PadAction::Down, 1, 610), std::optional<PadAction>());
    motion.clear();
    QVERIFY(!motion.holding());
}

void PadInputTest::nextOption_data()
{
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("current");
    QTest::addColumn<std::optional<int>>("next");
    QTest::newRow("the next") << QList<bool> {true, true, true, true} << 1 << std::optional(2);
    QTest::newRow("round again") << QList<bool> {true, true, true, true} << 3 << std::optional(0);
    QTest::newRow("over disabled ones")
            << QList<bool> {true, false, false, true} << 0 << std::optional(3);
    QTest::newRow("only the current enabled")
            << QList<bool> {false, true, false, false} << 1 << std::optional(1);
    QTest::newRow("current disabled") << QList<bool> {true, false, true} << 1 << std::optional(2);
    QTest::newRow("none checked") << QList<bool> {false, true, true} << -1 << std::optional(1);
    QTest::newRow("none enabled") << QList<bool> {false, false} << 0 << std::optional<int>();
    QTest::newRow("no options") << QList<bool> {} << -1 << std::optional<int>();
}

void PadInputTest::nextOption()
{
    QFETCH(QList<bool>, enabled);
    QFETCH(int, current);
    QFETCH(std::optional<int>, next);
    QCOMPARE(nextEnabledOption(enabled, current), next);
}

void PadInputTest::readingOrderOfOptions()
{
    // Two columns of three lines, as the character options stand.
    const QList<QPoint> positions {{20, 20}, {20, 50}, {140, 20}, {140, 50}, {140, 80}, {20, 80}};
    QCOMPARE(readingOrder(positions), (QList<int> {0, 2, 1, 3, 5, 4}));
    QCOMPARE(readingOrder({}), QList<int>());
}

void PadInputTest::controllerNodes_data()
{
    QTest::addColumn<QStringList>("entries"); // below the device folder; "name/" a folder
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("watched");
    QTest::newRow("nothing") << QStringList() << false << QStringList(".");
    QTest::newRow("an input device")
            << QStringList({"input/mice", "input/event3"}) << true << QStringList({".", "input"});
    QTest::newRow("a joystick of the old interface")
            << QStringList("input/js0") << true << QStringList({".", "input"});
    QTest::newRow("a raw HID device") << QStringList("hidraw2") << true << QStringList(".");
    QTest::newRow("mice alone") << QStringList({"input/mice", "input/mouse0"}) << false
                                << QStringList({".", "input"});
    QTest::newRow("a folder named as a device") << QStringList({"input/event7/", "input/by-id/"})
                                                << false << QStringList({".", "input"});
    QTest::newRow("event devices outside input/")
            << QStringList({"event1", "js0"}) << false << QStringList(".");
}

// A node that SDL could read controllers from, by its name and folder. As
// root every node is readable: a node this user may not read is left to
// the system's access(2), which QFileInfo asks.
void PadInputTest::controllerNodes()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, readable);
    QFETCH(QStringList, watched);
    const TemporaryFolder dev;
    for (const QString &entry : std::as_const(entries)) {
        if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkpath(dev.filePath(entry)));
        else
            writeFile(dev.filePath(entry), {});
    }
    QCOMPARE(controllerNodeReadable(dev.path()), readable);
    QStringList expected;
    for (const QString &folder : std::as_const(watched))
        expected.append(QDir::cleanPath(dev.filePath(folder)));
    QCOMPARE(controllerNodeFolders(dev.path()), expected);
}

QUORVANE_CORE_TEST_MAIN(PadInputTest)
#include "tst_padinput.moc"
