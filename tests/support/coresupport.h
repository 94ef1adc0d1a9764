// SPDX-License-Identifier: MIT
#ifndef QUORVANE_CORESUPPORT_H
#define QUORVANE_CORESUPPORT_H

// Test support without widgets, for tests of the core library and the tools.

#include "filewriting.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How many times longer a time bound is in a sanitizer build, which runs
// several times slower. GCC defines __SANITIZE_ADDRESS__, clang tells it
// by __has_feature only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int sanitizerSlowdown = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)                            \
        || __has_feature(memory_sanitizer)
constexpr int sanitizerSlowdown = 5;
#else
constexpr int sanitizerSlowdown = 1;
#endif
#else
constexpr int sanitizerSlowdown = 1;
#endif

// The tests' time bounds: how long a test waits for what must happen, or
// waits to be sure that something did not. Each bound is at least three
// times the slowest time measured against it by `./dev.sh stress` (the whole
// test command with every core kept busy; the figure beside each bound), so
// that no check passes only on an idle machine. A sanitizer build runs
// slower: there each bound is sanitizerSlowdown times longer.
struct TimeBound
{
    const char *name;
    int milliseconds; // without sanitizers
    int slowdown = sanitizerSlowdown;
    int ms() const { return milliseconds * slowdown; }
};

// A child process's whole run (runProgram, runChild): a Widget built,
// clicked and launched, or quorvane-check run. Slowest seen: 1.8 s, under
// Wine (0.96 s under the sanitizers, 0.69 s in the debug build).
constexpr TimeBound childRunBound {"child run", 30000};
// From the end of the process that started a stand-in until its record is
// there (waitForRecord); as long again is waited to be sure that none
// started where a start cannot be seen (StartWatch). Slowest seen: 1.2 s,
// under Wine in the stress (55 ms under the sanitizers, 40 ms in the debug
// build). A game that Wine failed to create never writes one: see
// runLaunchChild.
constexpr TimeBound recordBound {"stand-in record", 4000};
// Until the event loop has done what a test waits for: a shown window
// exposed (showExposed), active (waitForActive), a delayed layout applied.
// Slowest seen: 0.30 s, under Wine (0.24 s under the sanitizers).
constexpr TimeBound windowEventBound {"window event", 5000};
// Not a bound of the tests but the program's own: Launch waits a second at
// most for the game's start, then the program ends, in every build. A test
// of a launch measures from the press to the exit inside the child
// (launchToExitMs) against it. Slowest seen: 15 ms on Linux (under the
// sanitizers, on two cores); under Wine 370 ms once, where the program's
// start of a game that is missing failed inside CreateProcess, 57 ms else.
constexpr TimeBound startWait {"launch: press to exit", 1000, 1};

// Notes that `elapsedMs` was measured against `bound`, in the folder that
// QUORVANE_TEST_TIMES names when it is set (./dev.sh stress sets it and
// prints the slowest time of each bound).
void noteTime(const TimeBound &bound, qint64 elapsedMs);

// Notes `elapsedMs` against `bound`; whether it stayed within the bound.
bool withinBound(const TimeBound &bound, qint64 elapsedMs);

// Waits until `done` holds, processing events, for at most `bound`; notes
// the time taken. Whether it held.
bool waitUntil(const TimeBound &bound, const std::function<bool()> &done);

// A launcher file that gives the catalogue something to show, so that no box
// about an empty maps folder comes up where a test's rows are its own.
extern const QByteArray quietLauncher;

// A temporary folder. On Windows a program that ran in it, or from it, may
// still be ending when the test is done, and holds it until then: removal is
// retried for a few seconds.
class TemporaryFolder : public QTemporaryDir
{
public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
};

// A game folder in a temporary folder: left4dead.exe (the stub game), and
// left4dead/maps unless asked otherwise.
class GameFolder
{
public:
    enum Layout { WithMaps, WithoutLeft4Dead, WithoutMaps };
    explicit GameFolder(Layout layout = WithMaps);
    QString path() const { return dir.path(); }
    QString mapsPath() const { return dir.filePath(QStringLiteral("left4dead/maps")); }
    // Writes a file below the maps folder; `name` may hold subfolders.
    QString writeMapsFile(const QString &name, const QByteArray &bytes) const;
    // Replaces the stub game with a shell script of the test's own (Unix).
    void writeGame(const QByteArray &script) const;
    // What the game wrote to left4dead-arguments.txt beside itself (the stub:
    // its arguments), a line each, once the file appears within recordBound;
    // nothing when it does not.
    std::optional<QStringList> waitForRecord() const;

private:
    TemporaryFolder dir;
};

// What a stub wrote to left4dead-arguments.txt in `folder`, a line each, once
// the file appears within recordBound; nothing when it does not.
std::optional<QStringList> waitForRecordIn(const QString &folder);

// Tells whether a stand-in in `folder` (the game, a Steam client) was
// started while the watch lived. On Linux that is known at once: starting a
// program opens its file before the process that starts it can end, and
// inotify reports every opening. Elsewhere a stand-in that was started has
// written its record within recordBound.
class StartWatch
{
public:
    explicit StartWatch(const QString &folder);
    ~StartWatch();
    // Whether nothing in the folder was started (on Linux: nor opened at
    // all); asked once the process that might have started one has ended.
    bool nothingStarted() const;

private:
    QString folder;
    int watch = -1;
};

// Stand-ins for the Steam client, in a folder to put on the PATH: shell
// scripts (Unix) named as asked (steam, flatpak, snap) that each record their
// name, then their session id and process id, then their arguments, a line
// each, in left4dead-arguments.txt beside them.
class SteamClients
{
public:
    explicit SteamClients(const QStringList &names = {"steam", "flatpak", "snap"});
    QString path() const { return dir.path(); }
    std::optional<QStringList> waitForRecord() const { return waitForRecordIn(dir.path()); }

private:
    QTemporaryDir dir;
};

// The path of the stub game: on Unix the script that the demo ships, on
// Windows the stand-in program the tests build.
QString stubGamePath();

// Switches the working folder for the life of the object.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString &path);
    ~WorkingFolder();

private:
    QString previous;
};

// Points HOME at `path` (unsets it for a null one) for the life of the
// object.
class Home
{
public:
    explicit Home(const QByteArray &path);
    ~Home();

private:
    QByteArray previous;
    bool wasSet;
};

#ifdef Q_OS_UNIX
// Makes a FIFO at `path` and, while it lives, releases every reader blocked
// in opening it (such a reader would wait for a writer for ever) and counts
// it. A reader counts only while the kernel shows it waiting in a FIFO's open
// (Linux names that wait wait_for_partner in /proc/PID/task/TID/wchan), in
// this process or in one it started: a reader that opens with O_NONBLOCK
// never waits there, however long a loaded machine keeps it between its
// open and its close, so no timing can make it count.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path);
    ~FifoWatch();
    int readersReleased() const { return released; }

private:
    QByteArray path;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<int> released {0};
    std::thread watcher;
};
#endif

// Makes entries in `folder`, each written as "name" (a file holding `bytes`),
// "name/" (a folder), "name|" (a FIFO, watched) or "name -> target" (a link);
// a name may hold subfolders that exist. FIFOs, links and names holding `\`,
// `:` or a control character are made on Unix only: the tests that make them
// are Unix tests (tests/unix/).
class Entries
{
public:
    Entries(const QString &folder, const QStringList &entries,
            const QByteArray &bytes = QByteArray("A\ncoop\n\n\n\n\nm\n"));
    // Readers released from the FIFOs so far.
    int fifoReaders() const;

private:
#ifdef Q_OS_UNIX
    std::vector<std::unique_ptr<FifoWatch>> fifos;
#endif
};

// A picture of `size` as the bytes of a `format` file.
QByteArray pictureBytes(QSize size, const char *format = "PNG");

// A finished (or timed out) run of a child process.
struct ChildRun
{
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QStringList lines; // standard output, a line each
    QByteArray errors;
};

// Who a child runs as: the same user, or user nobody (Unix, needs root).
enum class ChildUser { Same, Nobody };

// Starts `program` with `arguments` in `workingFolder` with `environment`, as
// `user`, and waits up to `bound` for it to end.
ChildRun
runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
           ChildUser user = ChildUser::Same, const TimeBound &bound = childRunBound);

// Runs this test executable again with "--child MODE" (see childMain).
ChildRun runChild(const QString &mode, const QString &workingFolder,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                  ChildUser user = ChildUser::Same);

// A child's run that ends in a press of Launch, and the game's record.
struct LaunchRun
{
    ChildRun child;
    std::optional<QStringList> record; // as waitForRecord gives it
};

// Runs the child `mode` in `game`'s folder and waits for the game's record.
// Under load Wine now and then fails to create the game's process, with an
// internal error and before anything of the game has run; Quorvane writes
// that to standard error (gameStartFailure), and the child is then run again,
// twice at most, saying why. Any other missing record fails the test.
LaunchRun runLaunchChild(const QString &mode, const GameFolder &game,
                         const QProcessEnvironment &environment
                         = QProcessEnvironment::systemEnvironment());
// The same, the child run in `workingFolder` and the game's record awaited in
// `gameFolder`: a game found elsewhere than in the working folder.
LaunchRun runLaunchChild(const QString &mode, const QString &workingFolder,
                         const QString &gameFolder, const QProcessEnvironment &environment);

// The environment of the tests with HOME pointed at `home` (or removed when
// `home` is null).
QProcessEnvironment environmentWithHome(const QString &home);

// Writes a line to the standard output at once, for the parent of a child
// process that may end without warning.
void reportToParent(const QString &line);

// Reports "session ID", the session the child runs in, where there are
// sessions (Unix).
void reportSession();

// For a child about to press Launch: reports "launching", and "exiting" once
// the program calls exit, each with the time on the monotonic clock, so that
// the parent learns how long the press took inside the process, apart from
// what its start and its end cost.
void reportLaunching();

// The milliseconds from "launching" to "exiting" in a child's lines; -1
// when either is missing.
qint64 launchToExitMs(const ChildRun &run);

// A suite's tests and rows of one platform only live in a class derived from
// the suite's, in tests/unix/NAME_unix.cpp or tests/windows/NAME_win.cpp,
// which CMake builds into the suite on that platform only (tests/CMakeLists.txt
// says why each is so). The derived class's data functions call the suite's
// own first, then add their rows; QUORVANE_PLATFORM_TESTS(Class) there makes
// the suite's main run it in place of the suite's class.
using SuiteMaker = std::unique_ptr<QObject> (*)();
extern SuiteMaker platformSuite;
struct PlatformTests
{
    explicit PlatformTests(SuiteMaker make) { platformSuite = make; }
};
#define QUORVANE_PLATFORM_TESTS(TestObject)                                                        \
    static const PlatformTests platformTests(                                                      \
            []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); })

// The suite to run: the platform's class where there is one, else TestObject.
template<typename TestObject> std::unique_ptr<QObject> makeSuite()
{
    return platformSuite ? platformSuite() : std::make_unique<TestObject>();
}

// A test main without widgets that runs makeSuite<TestObject>().
#define QUORVANE_CORE_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        const std::unique_ptr<QObject> test = makeSuite<TestObject>();                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(test.get(), argc, argv);                                               \
    }

#endif
