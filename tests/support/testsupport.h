#ifndef QUORVANE_TESTSUPPORT_H
#define QUORVANE_TESTSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// What a message box showed before the catcher closed it.
struct CaughtBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString parentName;
};

// While it lives, closes every modal message box as soon as its event loop
// runs and records what it showed, so that no test blocks on a box.
class BoxCatcher : public QObject
{
public:
    // `onCaught` hears of each box right after it is closed.
    explicit BoxCatcher(std::function<void(const CaughtBox &)> onCaught = {});
    const QList<CaughtBox> &boxes() const { return caught; }
    // One line a box, as a child process reports them to its parent.
    static QString describe(const CaughtBox &box);
    // Every box caught so far, described.
    QStringList described() const;

private:
    void closeActiveBox();
    std::function<void(const CaughtBox &)> onCaught;
    QTimer poll;
    QList<CaughtBox> caught;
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
    // Replaces the stub game with a shell script of the test's own.
    void writeGame(const QByteArray &script) const;
    // What the game wrote to left4dead-arguments.txt beside itself (the stub:
    // its arguments), a line each, once the file appears within `timeoutMs`;
    // nothing when it does not.
    std::optional<QStringList> waitForRecord(int timeoutMs = 5000) const;

private:
    QTemporaryDir dir;
};

// What a stub wrote to left4dead-arguments.txt in `folder`, a line each, once
// the file appears within `timeoutMs`; nothing when it does not.
std::optional<QStringList> waitForRecordIn(const QString &folder, int timeoutMs = 5000);

// Stand-ins for the Steam client, in a folder to put on the PATH: programs
// named as asked (steam, flatpak, snap) that each record their name, then
// their session id and process id, then their arguments, a line each, in
// left4dead-arguments.txt beside them.
class SteamClients
{
public:
    explicit SteamClients(const QStringList &names = {"steam", "flatpak", "snap"});
    QString path() const { return dir.path(); }
    std::optional<QStringList> waitForRecord(int timeoutMs = 5000) const
    {
        return waitForRecordIn(dir.path(), timeoutMs);
    }

private:
    QTemporaryDir dir;
};

// The program's error box with `text`, described as BoxCatcher does.
QString errorBox(const QString &text);

class QTreeWidget;
class QTreeWidgetItem;

// Where a user clicks a row of the tree, in its viewport: on the text of
// column 0 (the only column in view), after scrolling the row into view.
QPoint rowTextPoint(QTreeWidget *tree, QTreeWidgetItem *item);

// Clicks a row of the tree as a user does, at rowTextPoint.
void clickRow(QTreeWidget *tree, QTreeWidgetItem *item);

// The row reached from the top level by column-0 texts, such as
// "Versus/Harbor Run/Chapter 1"; the first match at each level. Null if none.
QTreeWidgetItem *findRow(const QTreeWidget *tree, const QString &path);

// The texts of every column a row has.
QStringList rowColumns(const QTreeWidgetItem *row);

// The column-0 texts of a row's children.
QStringList childNames(const QTreeWidgetItem *row);

// The path of the stub game script that the demo ships.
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

class Widget;

// The program's window, constructed in `gameFolder` as the working folder,
// which stays switched while the object lives, with every box caught.
class StartedWindow
{
public:
    explicit StartedWindow(const QString &gameFolder);
    ~StartedWindow();
    QWidget &window() const;
    QTreeWidget *tree() const;
    const BoxCatcher &catcher() const { return boxes; }
    // Clicks the row at `path` (see findRow), which must exist.
    void click(const QString &path) const;

private:
    WorkingFolder here;
    BoxCatcher boxes;
    std::unique_ptr<Widget> widget;
};

// Makes a FIFO at `path` and, while it lives, releases any reader that opens
// it (a reader would otherwise block for ever), counting them. With
// `patience`, only readers still there after it are released: a reader that
// opens without blocking and closes at once is then never counted.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path, std::chrono::milliseconds patience = {});
    ~FifoWatch();
    int readersReleased() const { return released; }

private:
    QByteArray path;
    std::chrono::milliseconds patience;
    std::atomic<bool> stop {false};
    std::atomic<int> released {0};
    std::thread watcher;
};

// Makes entries in `folder`, each written as "name" (a file holding `bytes`),
// "name/" (a folder), "name|" (a FIFO, watched) or "name -> target" (a link);
// a name may hold subfolders that exist.
class Entries
{
public:
    Entries(const QString &folder, const QStringList &entries,
            const QByteArray &bytes = QByteArray("A\ncoop\n\n\n\n\nm\n"));
    // Readers released from the FIFOs so far.
    int fifoReaders() const;

private:
    std::vector<std::unique_ptr<FifoWatch>> fifos;
};

// A picture of `size` as the bytes of a `format` file.
QByteArray pictureBytes(QSize size, const char *format = "PNG");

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

// A finished (or timed out) run of a child process.
struct ChildRun
{
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QStringList lines; // standard output, a line each
    QByteArray errors;
};

// Who a child runs as: the same user, or user nobody (which needs root).
enum class ChildUser { Same, Nobody };

// Starts `program` with `arguments` in `workingFolder` with `environment`, as
// `user`, and waits up to `timeoutMs` for it to end.
ChildRun
runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
           int timeoutMs = 30000, ChildUser user = ChildUser::Same);

// Runs this test executable again with "--child MODE" (see childMain).
ChildRun runChild(const QString &mode, const QString &workingFolder,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 30000, ChildUser user = ChildUser::Same);

// The environment of the tests with HOME pointed at `home` (or removed when
// `home` is null).
QProcessEnvironment environmentWithHome(const QString &home);

// Writes a line to the standard output at once, for the parent of a child
// process that may end without warning.
void reportToParent(const QString &line);

// What a child process does: build a Widget as the program does, with every
// box caught and printed as "box: ..." and the steps "constructed" and
// "shown" printed as they are reached. Then `action`, when given, runs with
// the mode and the shown window and its result is the exit code.
using ChildAction = int (*)(const QString &mode, Widget &window);
int childMain(int argc, char **argv, ChildAction action);

// A test main that also serves as the child process of runChild.
#define QUORVANE_TEST_MAIN(TestObject, childAction)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (argc > 2 && qstrcmp(argv[1], "--child") == 0)                                          \
            return childMain(argc, argv, childAction);                                             \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#endif
