// SPDX-License-Identifier: MIT
#include "coresupport.h"

#include "game/startgame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMultiHash>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

GameFolder::GameFolder(Layout layout)
{
    QFile::copy(stubGamePath(), dir.filePath(QStringLiteral("left4dead.exe")));
    QDir game(dir.path());
    if (layout == WithoutMaps)
        game.mkpath(QStringLiteral("left4dead"));
    else if (layout == WithMaps)
        game.mkpath(QStringLiteral("left4dead/maps"));
}

TemporaryFolder::~TemporaryFolder()
{
#ifdef Q_OS_WIN
    const QDeadlineTimer deadline(5000);
    while (!QDir(path()).removeRecursively() && !deadline.hasExpired())
        QTest::qSleep(20);
#endif
}

SuiteMaker platformSuite = nullptr;

const QByteArray quietLauncher = "Quiet Cove\ncooperative\nQ\n\n\nQuiet\nqc_one\n";

QString GameFolder::writeMapsFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(mapsPath()).filePath(name);
    writeFile(path, bytes);
    return path;
}

void GameFolder::writeGame(const QByteArray &script) const
{
    const QString path = dir.filePath(QStringLiteral("left4dead.exe"));
    QFile game(path);
    if (!game.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || game.write(script) != script.size()
        || !game.setPermissions(game.permissions() | QFile::ExeOwner))
        qFatal("cannot write the game %s", qPrintable(path));
}

std::optional<QStringList> GameFolder::waitForRecord() const
{
    return waitForRecordIn(dir.path());
}

void noteTime(const TimeBound &bound, qint64 elapsedMs)
{
    QString folder = qEnvironmentVariable("QUORVANE_TEST_TIMES");
    if (folder.isEmpty())
        return;
#ifdef Q_OS_WIN
    // Under Wine the Linux side's path: drive Z: is /.
    if (folder.startsWith(u'/'))
        folder.prepend(QStringLiteral("Z:"));
#endif
    // A file for each process, written a line at a time.
    QFile times(QStringLiteral("%1/%2-%3.txt")
                        .arg(folder, QCoreApplication::applicationName())
                        .arg(QCoreApplication::applicationPid()));
    if (times.open(QIODevice::WriteOnly | QIODevice::Append))
        times.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                            .arg(QLatin1String(bound.name))
                            .arg(elapsedMs)
                            .arg(bound.ms())
                            .arg(QCoreApplication::applicationFilePath())
                            .toUtf8());
}

bool withinBound(const TimeBound &bound, qint64 elapsedMs)
{
    noteTime(bound, elapsedMs);
    return elapsedMs < bound.ms();
}

bool waitUntil(const TimeBound &bound, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    bool held = done();
    while (!held && clock.elapsed() < bound.ms()) {
        QTest::qWait(10);
        held = done();
    }
    noteTime(bound, clock.elapsed());
    return held;
}

// The record in `folder` if it is there and can be read.
static std::optional<QStringList> recordIn(const QString &folder)
{
    // The stub writes its record under another name first, then renames it.
    // Windows (Wine) may show the new name while the rename still holds the file.
    QFile record(QDir(folder).filePath(QStringLiteral("left4dead-arguments.txt")));
    if (!record.exists() || !record.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(record.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

std::optional<QStringList> waitForRecordIn(const QString &folder)
{
    std::optional<QStringList> record;
    waitUntil(recordBound, [&] { return (record = recordIn(folder)).has_value(); });
    return record;
}

#ifdef Q_OS_LINUX
StartWatch::StartWatch(const QString &folder)
    : folder(folder)
    , watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN) < 0)
        qFatal("cannot watch %s", qPrintable(folder));
}

StartWatch::~StartWatch()
{
    ::close(watch);
}

bool StartWatch::nothingStarted() const
{
    alignas(inotify_event) char events[4096];
    bool opened = false;
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            // An event without a name is the folder's own, listed; one of a
            // subfolder is that folder listed (the catalogue's sources).
            opened = opened || (event->len > 0 && !(event->mask & IN_ISDIR));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return !opened;
}
#else
StartWatch::StartWatch(const QString &folder)
    : folder(folder)
{ }

StartWatch::~StartWatch() = default;

bool StartWatch::nothingStarted() const
{
    QTest::qWait(recordBound.ms());
    return !recordIn(folder);
}
#endif

SteamClients::SteamClients(const QStringList &names)
{
    // Field 6 of /proc/PID/stat is the session id.
    const QByteArray script = "#!/bin/sh\n"
                              "PATH=/usr/bin:/bin\n"
                              "record=\"$(dirname \"$0\")/left4dead-arguments.txt\"\n"
                              "{ basename \"$0\"; echo \"$(cut -d' ' -f6 /proc/$$/stat) $$\";\n"
                              "  printf '%s\\n' \"$@\"; } > \"$record.partial\"\n"
                              "mv \"$record.partial\" \"$record\"\n";
    for (const QString &name : names) {
        QFile program(dir.filePath(name));
        if (!program.open(QIODevice::WriteOnly) || program.write(script) != script.size()
            || !program.setPermissions(program.permissions() | QFile::ExeOwner))
            qFatal("cannot write the stub %s", qPrintable(name));
    }
}

QString stubGamePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral(QUORVANE_STANDIN_GAME);
#else
    return QStringLiteral(QUORVANE_SOURCE_DIR "/demo/left4dead.exe");
#endif
}

WorkingFolder::WorkingFolder(const QString &path)
    : previous(QDir::currentPath())
{
    if (!QDir::setCurrent(path))
        qFatal("cannot change into %s", qPrintable(path));
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(previous);
}

Home::Home(const QByteArray &path)
    : previous(qgetenv("HOME"))
    , wasSet(qEnvironmentVariableIsSet("HOME"))
{
    if (path.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", path);
}

Home::~Home()
{
    if (wasSet)
        qputenv("HOME", previous);
    else
        qunsetenv("HOME");
}

#ifdef Q_OS_UNIX
// The whole of a small /proc file, or nothing.
static QByteArray procFile(const QByteArray &path)
{
    char buffer[512];
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return length > 0 ? QByteArray(buffer, int(length)) : QByteArray();
}

// This process and every process it started, still running: parents from
// /proc/PID/stat, "PID (NAME) STATE PPID ...", where NAME may hold anything.
static QList<pid_t> thisProcessAndDescendants()
{
    QMultiHash<pid_t, pid_t> children;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            const QByteArray stat = procFile("/proc/" + QByteArray(entry->d_name) + "/stat");
            const qsizetype nameEnd = stat.lastIndexOf(')');
            const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
            if (nameEnd > 0 && fields.size() > 1)
                children.insert(pid_t(fields.at(1).toInt()), pid_t(stat.toInt()));
        }
        ::closedir(proc);
    }
    QList<pid_t> processes {::getpid()};
    for (qsizetype i = 0; i < processes.size(); ++i)
        processes += children.values(processes.at(i));
    return processes;
}

// Whether a thread of this process or of one it started waits in the open of
// a FIFO until a writer comes.
static bool readerBlockedInFifoOpen()
{
    for (const pid_t process : thisProcessAndDescendants()) {
        const QByteArray tasks = "/proc/" + QByteArray::number(process) + "/task";
        DIR *folder = ::opendir(tasks.constData());
        if (!folder)
            continue;
        bool blocked = false;
        while (const dirent *task = ::readdir(folder)) {
            if (task->d_name[0] != '.'
                && procFile(tasks + '/' + task->d_name + "/wchan") == "wait_for_partner")
                blocked = true;
        }
        ::closedir(folder);
        if (blocked)
            return true;
    }
    return false;
}

FifoWatch::FifoWatch(const QString &path)
    : path(QFile::encodeName(path))
{
    if (::mkfifo(this->path.constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", this->path.constData());
    watcher = std::thread([this] {
        std::unique_lock<std::mutex> locked(lock);
        while (!stop) {
            locked.unlock();
            if (readerBlockedInFifoOpen()) {
                // Succeeds only while a reader has this FIFO open, or waits to,
                // and unblocks it.
                const int fd = ::open(this->path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++released;
                    ::close(fd);
                }
            }
            locked.lock();
            // A blocked reader waits for ever: looking twenty times a second
            // finds it soon enough, at a small cost.
            wake.wait_for(locked, std::chrono::milliseconds(50), [this] { return stop; });
        }
    });
}

FifoWatch::~FifoWatch()
{
    {
        const std::lock_guard<std::mutex> locked(lock);
        stop = true;
    }
    wake.notify_one();
    watcher.join();
}

Entries::Entries(const QString &folder, const QStringList &entries, const QByteArray &bytes)
{
    const QDir dir(folder);
    const QString arrow = QStringLiteral(" -> ");
    for (const QString &entry : entries) {
        const QString path = dir.filePath(entry.section(arrow, 0, 0));
        if (entry.contains(arrow)) {
            const QByteArray target = QFile::encodeName(entry.section(arrow, 1));
            if (::symlink(target.constData(), QFile::encodeName(path).constData()) != 0)
                qFatal("cannot link %s", qPrintable(path));
        } else if (entry.endsWith(u'/')) {
            dir.mkpath(entry);
        } else if (entry.endsWith(u'|')) {
            fifos.push_back(std::make_unique<FifoWatch>(path.chopped(1)));
        } else {
            writeFile(path, bytes);
        }
    }
}

int Entries::fifoReaders() const
{
    int readers = 0;
    for (const auto &fifo : fifos)
        readers += fifo->readersReleased();
    return readers;
}
#else
// Whether Entries can make `entries` on Unix only.
static bool entriesNeedUnix(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.contains(QStringLiteral(" -> ")) || entry.endsWith(u'|') || entry.contains(u'\\')
            || entry.contains(u':'))
            return true;
        for (const QChar c : entry) {
            if (c.category() == QChar::Other_Control)
                return true;
        }
    }
    return false;
}

Entries::Entries(const QString &folder, const QStringList &entries, const QByteArray &bytes)
{
    if (entriesNeedUnix(entries))
        qFatal("entries made on Unix only: %s", qPrintable(entries.join(u' ')));
    const QDir dir(folder);
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/'))
            dir.mkpath(entry);
        else
            writeFile(dir.filePath(entry), bytes);
    }
}

int Entries::fifoReaders() const
{
    return 0;
}
#endif

QByteArray pictureBytes(QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // A second colour, so that a picture cut short cannot decode as a plain fill.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write a %s picture", format);
    return bytes;
}

ChildRun runProgram(const QString &program, const QStringList &arguments,
                    const QString &workingFolder, const QProcessEnvironment &environment,
                    ChildUser user, const TimeBound &bound)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setWorkingDirectory(workingFolder);
    child.setProcessEnvironment(environment);
    if (user == ChildUser::Nobody) {
#ifdef Q_OS_UNIX
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            qFatal("there is no user nobody");
        // Between fork and exec only async-signal-safe calls; a failed switch ends the child.
        child.setChildProcessModifier([uid = nobody->pw_uid, gid = nobody->pw_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
#else
        qFatal("user nobody is a Unix user");
#endif
    }
    // Text mode: a Windows child's standard output ends its lines with "\r\n".
    child.start(QIODevice::ReadWrite | QIODevice::Text);
#ifdef Q_OS_WIN
    // Under load Wine now and then fails to create a process that is there:
    // CreateProcess fails within some 50 ms (an internal error) and nothing of
    // the program has run. It is started again, twice at most, saying why.
    for (int attempt = 1;
         attempt <= 2 && child.error() == QProcess::FailedToStart && QFileInfo(program).isFile();
         ++attempt) {
        qWarning("could not start %s (%s), starting it again (%d of 2)", qPrintable(program),
                 qPrintable(child.errorString()), attempt);
        child.start(QIODevice::ReadWrite | QIODevice::Text);
    }
#endif
    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    run.finished = child.waitForFinished(bound.ms());
    noteTime(bound, clock.elapsed());
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = child.readAllStandardError();
    return run;
}

ChildRun runChild(const QString &mode, const QString &workingFolder,
                  const QProcessEnvironment &environment, ChildUser user)
{
    return runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode},
                      workingFolder, environment, user);
}

LaunchRun runLaunchChild(const QString &mode, const GameFolder &game,
                         const QProcessEnvironment &environment)
{
    return runLaunchChild(mode, game.path(), game.path(), environment);
}

LaunchRun runLaunchChild(const QString &mode, const QString &workingFolder,
                         const QString &gameFolder, const QProcessEnvironment &environment)
{
    LaunchRun launch;
    for (int attempt = 1;; ++attempt) {
        launch.child = runChild(mode, workingFolder, environment);
        launch.record = waitForRecordIn(gameFolder);
        const bool wineFailed = !launch.record && launch.child.errors.contains(gameStartFailure)
                && launch.child.errors.contains("Internal error");
        if (!wineFailed || attempt > 2)
            return launch;
        qWarning("Wine did not create the game's process (%s), running the child again (%d of 2)",
                 launch.child.errors.trimmed().constData(), attempt);
    }
}

QProcessEnvironment environmentWithHome(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (home.isNull())
        environment.remove(QStringLiteral("HOME"));
    else
        environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

void reportToParent(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

static qint64 lineTime(const ChildRun &run, QStringView step)
{
    for (const QString &line : run.lines) {
        if (line.startsWith(step) && line.mid(step.size()).startsWith(u' '))
            return line.mid(step.size() + 1).toLongLong();
    }
    return -1;
}

// Milliseconds on the monotonic clock, comparable within a process.
static qint64 monotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

void reportSession()
{
#ifdef Q_OS_UNIX
    reportToParent(QStringLiteral("session %1").arg(::getsid(0)));
#endif
}

void reportLaunching()
{
    static const bool exitReported
            = std::atexit([] { reportToParent(QStringLiteral("exiting %1").arg(monotonicMs())); })
            == 0;
    Q_UNUSED(exitReported)
    reportToParent(QStringLiteral("launching %1").arg(monotonicMs()));
}

qint64 launchToExitMs(const ChildRun &run)
{
    const qint64 launching = lineTime(run, u"launching");
    const qint64 exiting = lineTime(run, u"exiting");
    return launching < 0 || exiting < 0 ? -1 : exiting - launching;
}
