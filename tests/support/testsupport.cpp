#include "testsupport.h"

#include "widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

BoxCatcher::BoxCatcher(std::function<void(const CaughtBox &)> onCaught)
    : onCaught(std::move(onCaught))
{
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, &BoxCatcher::closeActiveBox);
    poll.start();
}

void BoxCatcher::closeActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    CaughtBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
    caught.append(seen);
    box->done(0);
    if (onCaught)
        onCaught(seen);
}

QString BoxCatcher::describe(const CaughtBox &box)
{
    return QStringLiteral("box: icon=%1 title=%2 text=%3 buttons=%4 parent=%5")
            .arg(int(box.icon))
            .arg(box.title, box.text)
            .arg(int(box.buttons))
            .arg(box.parentName);
}

QStringList BoxCatcher::described() const
{
    QStringList lines;
    for (const CaughtBox &box : caught)
        lines.append(describe(box));
    return lines;
}

QString errorBox(const QString &text)
{
    return BoxCatcher::describe({QStringLiteral("Error"), text, QMessageBox::Critical,
                                 QMessageBox::Ok, QStringLiteral("WidgetClass")});
}

GameFolder::GameFolder(Layout layout)
{
    QFile::copy(stubGamePath(), dir.filePath(QStringLiteral("left4dead.exe")));
    QDir game(dir.path());
    if (layout == WithoutMaps)
        game.mkpath(QStringLiteral("left4dead"));
    else if (layout == WithMaps)
        game.mkpath(QStringLiteral("left4dead/maps"));
}

QString GameFolder::writeMapsFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(mapsPath()).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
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

std::optional<QStringList> GameFolder::waitForRecord(int timeoutMs) const
{
    return waitForRecordIn(dir.path(), timeoutMs);
}

std::optional<QStringList> waitForRecordIn(const QString &folder, int timeoutMs)
{
    // The stub writes its record under another name first, then renames it.
    QFile record(QDir(folder).filePath(QStringLiteral("left4dead-arguments.txt")));
    QDeadlineTimer deadline(timeoutMs);
    while (!record.exists()) {
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qSleep(10);
    }
    if (!record.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(record.fileName()));
    QString text = QString::fromUtf8(record.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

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

QPoint rowTextPoint(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QRect row = tree->visualItemRect(item);
    if (!row.isValid())
        qFatal("row %s is not in view", qPrintable(item->text(0)));
    return QPoint(row.left() + 4, row.center().y());
}

void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowTextPoint(tree, item));
}

QTreeWidgetItem *findRow(const QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *row = tree->invisibleRootItem();
    for (const QString &name : path.split(u'/')) {
        QTreeWidgetItem *parent = row;
        row = nullptr;
        for (int i = 0; i < parent->childCount() && !row; ++i) {
            if (parent->child(i)->text(0) == name)
                row = parent->child(i);
        }
        if (!row)
            return nullptr;
    }
    return row;
}

QStringList rowColumns(const QTreeWidgetItem *row)
{
    QStringList texts;
    for (int column = 0; column < row->columnCount(); ++column)
        texts.append(row->text(column));
    return texts;
}

QStringList childNames(const QTreeWidgetItem *row)
{
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i)
        names.append(row->child(i)->text(0));
    return names;
}

QString stubGamePath()
{
    return QStringLiteral(QUORVANE_SOURCE_DIR "/demo/left4dead.exe");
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

StartedWindow::StartedWindow(const QString &gameFolder)
    : here(gameFolder)
    , widget(std::make_unique<Widget>())
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get()))
        qFatal("the window was not shown");
}

StartedWindow::~StartedWindow() = default;

QWidget &StartedWindow::window() const
{
    return *widget;
}

QTreeWidget *StartedWindow::tree() const
{
    return widget->findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
}

void StartedWindow::click(const QString &path) const
{
    QTreeWidgetItem *row = findRow(tree(), path);
    if (!row)
        qFatal("no row %s", qPrintable(path));
    clickRow(tree(), row);
}

FifoWatch::FifoWatch(const QString &path, std::chrono::milliseconds patience)
    : path(QFile::encodeName(path))
    , patience(patience)
{
    if (::mkfifo(this->path.constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", this->path.constData());
    watcher = std::thread([this] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop && std::chrono::steady_clock::now() - start < this->patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        while (!stop) {
            // Succeeds only while a reader has the FIFO open, and unblocks it.
            const int fd = ::open(this->path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++released;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

FifoWatch::~FifoWatch()
{
    stop = true;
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
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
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
                    int timeoutMs, ChildUser user)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setWorkingDirectory(workingFolder);
    child.setProcessEnvironment(environment);
    if (user == ChildUser::Nobody) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            qFatal("there is no user nobody");
        // Between fork and exec only async-signal-safe calls; a failed switch ends the child.
        child.setChildProcessModifier([uid = nobody->pw_uid, gid = nobody->pw_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }
    child.start();
    ChildRun run;
    run.finished = child.waitForFinished(timeoutMs);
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
                  const QProcessEnvironment &environment, int timeoutMs, ChildUser user)
{
    return runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode},
                      workingFolder, environment, timeoutMs, user);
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

int childMain(int argc, char **argv, ChildAction action)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    QApplication application(argc, argv);
    // Reported as each box closes: the program may end right after one.
    const BoxCatcher catcher(
            [](const CaughtBox &box) { reportToParent(BoxCatcher::describe(box)); });
    Widget window;
    reportToParent(QStringLiteral("constructed"));
    window.show();
    reportToParent(QStringLiteral("shown"));
    return action ? action(mode, window) : 0;
}
