// SPDX-License-Identifier: MIT
// Bad input that Unix alone can hold: FIFOs, links, devices, names with a
// line break or not in UTF-8, entries replaced while they are opened
// (inotify), files that user nobody may not read, POSIX file status.
#include "tst_robustness.h"

#include "testsupport.h"
#include "widget.h"

#include "catalogue/mapsfolder.h"
#include "catalogue/picturefile.h"
#include "io/regularfile.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Every entry below `root`, the root included, a line each: its kind,
// permissions, size and modification time, and a file's SHA-256 or a link's
// target. Reading changes none of these; any write changes some.
QStringList folderState(const QString &root)
{
    QStringList paths {root};
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    QStringList state;
    for (const QString &path : paths) {
        struct stat status
        { };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            qFatal("cannot stat %s", qPrintable(path));
        QString content;
        if (S_ISREG(status.st_mode)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            content = QString::fromLatin1(hash.result().toHex());
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length
                    = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            content = QStringLiteral("-> ") + QFile::decodeName(QByteArray(target, int(length)));
        }
        state.append(QStringLiteral("%1 mode=%2 size=%3 mtime=%4.%5 %6")
                             .arg(path.mid(root.size()))
                             .arg(status.st_mode, 0, 8)
                             .arg(status.st_size)
                             .arg(status.st_mtim.tv_sec)
                             .arg(status.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'))
                             .arg(content));
    }
    state.sort();
    return state;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = to + entry.filePath().mid(from.size());
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            qFatal("cannot copy %s", qPrintable(entry.filePath()));
    }
}

// Whether user nobody may enter every folder on the way to `path`.
bool reachableByOthers(const QString &path)
{
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isRoot();
         folder = QFileInfo(folder.absolutePath())) {
        if (!folder.permission(QFileDevice::ExeOther))
            return false;
    }
    return true;
}

// The child's side: what it sees of the catalogue, or a user's whole visit
// that ends with a launch.
int childAction(const QString &mode, Widget &window)
{
    QTreeWidget *tree = campaignTree(window);
    if (mode == u"list") {
        std::printf("uid: %u\nlocked readable: %d\n", unsigned(::geteuid()),
                    int(QFileInfo(QStringLiteral("left4dead/maps/locked.launcher")).isReadable()));
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            for (int c = 0; c < tree->topLevelItem(m)->childCount(); ++c)
                std::printf("campaign: %s/%s\n", qPrintable(tree->topLevelItem(m)->text(0)),
                            qPrintable(tree->topLevelItem(m)->child(c)->text(0)));
        }
        return 0;
    }
    if (mode == u"peak") {
        for (int m = 0; m < tree->topLevelItemCount(); ++m)
            std::printf("campaigns: %d\n", tree->topLevelItem(m)->childCount());
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("peak KiB: %ld\n", usage.ru_maxrss);
        return 0;
    }
    // Every row, then a map row of a campaign with several, and Launch.
    QTreeWidgetItem *launchRow = nullptr;
    for (QTreeWidgetItemIterator row(tree); *row; ++row) {
        clickRow(tree, *row);
        if (!launchRow && (*row)->parent() && (*row)->parent()->parent())
            launchRow = *row;
    }
    if (!launchRow)
        return 2;
    clickRow(tree, launchRow);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")),
                      Qt::LeftButton);
    return 3;
}
} // namespace

class RobustnessUnixTest : public RobustnessTest
{
    Q_OBJECT

protected slots:
    void badLauncherEntries_data();
    void badPictures_data();
    void replacedAfterTheCheck_data();
    void replacedWhileLoading_data();

private slots:
    void replacedAfterTheCheck();
    void replacedWhileLoading();
    void hugeFilesCostNoMemory();
    void fileLongerThanItsSize();
    void unreadableLauncherFile();
    void leavesTheGameFolderAsItWas();
};

void RobustnessUnixTest::badLauncherEntries_data()
{
    RobustnessTest::badLauncherEntries_data();
    const QString skipped;
    QTest::newRow("FIFO: skipped without blocking") << entries({"a.launcher|"}) << skipped << 0;
    QTest::newRow("link to a FIFO: skipped without blocking")
            << entries({"f.fifo|", "a.launcher -> f.fifo"}) << skipped << 0;
    QTest::newRow("symbolic-link loop: skipped")
            << entries({"a.launcher -> b.launcher", "b.launcher -> a.launcher"}) << skipped << 0;
    QTest::newRow("dangling link: skipped")
            << entries({"a.launcher -> missing.txt"}) << skipped << 0;
    QTest::newRow("link to a device that never ends: skipped")
            << entries({"a.launcher -> /dev/zero"}) << skipped << 0;
    QTest::newRow("link to a launcher file: loaded")
            << entries({"real.txt", "a.launcher -> real.txt"}, launcher("Linked"))
            << QStringLiteral("Linked") << 0;
    // Names that Windows does not allow, or spells in UTF-16.
    QTest::newRow("file name with a line break: loaded")
            << MakeInput(file(QStringLiteral("line\nbreak.launcher"), launcher("Broken Name")))
            << QStringLiteral("Broken Name") << 0;
    // Qt cannot name it, so it is left out like a rejected file.
    QTest::newRow("file name that is not UTF-8: left out") << MakeInput([](const GameFolder &game) {
        const QByteArray path = QFile::encodeName(game.mapsPath()) + "/caf\xe9.launcher";
        const QByteArray bytes = launcher("Latin-1");
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            qFatal("cannot write the file named in Latin-1");
        ::close(fd);
        // QTemporaryDir cannot name the file either; it goes with the input.
        return std::shared_ptr<Entries>(nullptr, [path](Entries *) { ::unlink(path.constData()); });
    }) << skipped << 0;
}

void RobustnessUnixTest::badPictures_data()
{
    RobustnessTest::badPictures_data();
    const QSize empty;
    QTest::newRow("picture that is a FIFO: empty without blocking")
            << entries({"p.png|"}) << QStringLiteral("p.png") << empty;
    QTest::newRow("picture that is a link to a device: empty")
            << entries({"p.png -> /dev/zero"}) << QStringLiteral("p.png") << empty;
}

void RobustnessUnixTest::replacedAfterTheCheck_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("replacement");
    for (const bool picture : {false, true}) {
        for (const char *replacement : {"FIFO", "link to /dev/zero", "link to a FIFO", "folder"})
            QTest::addRow("%s replaced by a %s", picture ? "picture" : "launcher file", replacement)
                    << picture << QString::fromLatin1(replacement);
    }
}

// An entry is checked (listed as a file, or resolved as a picture), then
// replaced, as a download or an unpacking may do while Quorvane starts; the
// opening, which comes later, must neither block nor read it.
void RobustnessUnixTest::replacedAfterTheCheck()
{
    QFETCH(bool, picture);
    QFETCH(QString, replacement);
    GameFolder game;
    const QString name = picture ? QStringLiteral("p.png") : QStringLiteral("b.launcher");
    const QString path = game.writeMapsFile(name, pictureBytes(pictureSize));
    game.writeMapsFile(QStringLiteral("a.launcher"), launcher("Pictured", name.toUtf8()));
    const QDir maps(game.mapsPath());
    QString checked;
    if (picture) {
        checked = resolvePictureFile(maps, name);
    } else {
        for (const LauncherEntry &entry : listLauncherEntries(maps)) {
            if (entry.name == name && entry.file)
                checked = maps.absoluteFilePath(entry.name);
        }
    }
    QCOMPARE(QFileInfo(checked).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    QVERIFY(QFile::remove(path));
    std::unique_ptr<FifoWatch> fifo;
    if (replacement == u"FIFO") {
        fifo = std::make_unique<FifoWatch>(path);
    } else if (replacement == u"link to a FIFO") {
        fifo = std::make_unique<FifoWatch>(maps.filePath(QStringLiteral("f.fifo")));
        const Entries link(game.mapsPath(), {name + QStringLiteral(" -> f.fifo")});
    } else if (replacement == u"folder") {
        QVERIFY(maps.mkdir(name));
    } else {
        const Entries link(game.mapsPath(), {name + QStringLiteral(" -> /dev/zero")});
    }

    QElapsedTimer clock;
    clock.start();
    QFile file;
    QCOMPARE(openRegularFile(file, checked).kind, FileOpening::NotRegular);
    QVERIFY(!file.isOpen());
    // The same with the program: the other campaign loads, and its picture
    // stays empty.
    const StartedWindow started(game.path());
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))),
             QStringList("Pictured"));
    started.click(QStringLiteral("Cooperative/Pictured"));
    QVERIFY(started.window()
                    .findChild<QLabel *>(QStringLiteral("CampaignImageLabel"))
                    ->pixmap()
                    .isNull());
    QCOMPARE(started.catcher().boxes().size(), 0);
    QVERIFY2(withinBound(badEntryBound, clock.elapsed()),
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(fifo ? fifo->readersReleased() : 0, 0);
}

// The same in the program: b.launcher, a link to a launcher file when the
// folder is listed, leads to a FIFO or a device by the time it is opened. The swap is
// made as soon as a.launcher, listed before it, is opened: reading its
// 4 MiB takes far longer than the swap, which is tried again in the rare
// case that it comes late.
void RobustnessUnixTest::replacedWhileLoading_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("FIFO") << QStringLiteral("f.fifo");
    QTest::newRow("device that never ends") << QStringLiteral("/dev/zero");
}

void RobustnessUnixTest::replacedWhileLoading()
{
    QFETCH(QString, target);
    for (int attempt = 0; attempt < 20; ++attempt) {
        GameFolder game;
        const QDir maps(game.mapsPath());
        game.writeMapsFile(QStringLiteral("a.launcher"),
                           launcher("First") + QByteArray(4 << 20, 't'));
        game.writeMapsFile(QStringLiteral("b.target"), launcher("Second"));
        game.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
        const FifoWatch fifo(maps.filePath(QStringLiteral("f.fifo")));
        const Entries made(game.mapsPath(),
                           {"b.launcher -> b.target", QStringLiteral("b.swap -> ") + target});

        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(maps.path()).constData(), IN_OPEN)
                >= 0);
        std::atomic<bool> done {false};
        std::atomic<bool> swapped {false};
        const QByteArray from = QFile::encodeName(maps.filePath(QStringLiteral("b.swap")));
        const QByteArray to = QFile::encodeName(maps.filePath(QStringLiteral("b.target")));
        std::thread swapper([&] {
            alignas(inotify_event) char events[4096];
            pollfd ready {watch, POLLIN, 0};
            while (!done && !swapped) {
                if (::poll(&ready, 1, 20) <= 0)
                    continue;
                const ssize_t length = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < length;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                    if (event->len > 0 && qstrcmp(event->name, "a.launcher") == 0 && !swapped)
                        swapped = ::rename(from.constData(), to.constData()) == 0;
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        });
        QStringList loaded;
        {
            const StartedWindow started(game.path());
            for (int m = 0; m < started.tree()->topLevelItemCount(); ++m)
                loaded.append(campaignNames(started.tree()->topLevelItem(m)));
        }
        done = true;
        swapper.join();
        ::close(watch);
        // On a loaded machine the swapper may come late, or not before the
        // loading is done: then b.launcher was read before the swap.
        if (!swapped || loaded.first().contains(QStringLiteral("Second")))
            continue;
        QCOMPARE(loaded, QStringList({"First", "", "Control"}));
        QCOMPARE(fifo.readersReleased(), 0);
        return;
    }
    QSKIP("the swap came too late twenty times");
}

// Files of 4 GiB, sparse, are left out unread: loading them costs about as
// much memory as loading none.
void RobustnessUnixTest::hugeFilesCostNoMemory()
{
    const auto peak = [](const GameFolder &game) {
        const ChildRun run = runChild(QStringLiteral("peak"), game.path());
        if (!run.finished || run.crashed || run.exitCode != 0
            || run.lines.value(2) != QStringLiteral("campaigns: 0")
            || run.lines.value(4) != QStringLiteral("campaigns: 1"))
            qWarning("child: %s %s", qPrintable(run.lines.join(u' ')), run.errors.constData());
        return run.lines.value(5).section(u' ', 2).toLongLong();
    };
    GameFolder plain;
    plain.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    GameFolder huge;
    huge.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    sparseFile(QStringLiteral("a.launcher"), {}, qint64(4) << 30)(huge);
    sparseFile(QStringLiteral("b.launcher"), launcher("Huge"), qint64(4) << 30)(huge);

    const qint64 plainPeak = peak(plain);
    const qint64 hugePeak = peak(huge);
    QVERIFY(plainPeak > 0 && hugePeak > 0);
    QVERIFY2(hugePeak - plainPeak < 16 * 1024,
             qPrintable(QStringLiteral("%1 KiB against %2 KiB").arg(hugePeak).arg(plainPeak)));
}

// A file that holds more than its size said when it was opened, as one that
// grows while it is read (here one of /proc's, whose size is 0), is read up
// to the limit all the same.
void RobustnessUnixTest::fileLongerThanItsSize()
{
    const QString status = QStringLiteral("/proc/self/status");
    const FileReading whole = readRegularFile(status, 1 << 20);
    QCOMPARE(whole.opening.kind, FileOpening::Opened);
    QCOMPARE(whole.size, 0);
    QVERIFY(!whole.tooLarge);
    QVERIFY2(whole.bytes.startsWith("Name:") && whole.bytes.contains("\nPid:")
                     && whole.bytes.endsWith('\n'),
             whole.bytes.constData());

    const FileReading limited = readRegularFile(status, 10);
    QVERIFY(limited.tooLarge);
    QVERIFY(limited.bytes.isEmpty());
}

void RobustnessUnixTest::unreadableLauncherFile()
{
    GameFolder game;
    const QString locked
            = game.writeMapsFile(QStringLiteral("locked.launcher"), launcher("Locked"));
    game.writeMapsFile(QStringLiteral("zz_control.launcher"), controlLauncher);
    QVERIFY(QFile::setPermissions(locked, {}));

    // Root may read any file, so then the child runs as nobody, who must be
    // able to reach the test program and the game folder.
    ChildUser user = ChildUser::Same;
    if (::geteuid() == 0) {
        if (!reachableByOthers(QCoreApplication::applicationFilePath()))
            QSKIP("the test program lies in a folder that user nobody cannot enter");
        QVERIFY(QFile::setPermissions(game.path(),
                                      QFile::permissions(game.path()) | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
        user = ChildUser::Nobody;
    }
    const ChildRun run
            = runChild(QStringLiteral("list"), game.path(), environmentWithHome(game.path()), user);
    QVERIFY2(run.finished && !run.crashed, run.errors.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.value(0), QStringLiteral("constructed"));
    QCOMPARE(run.lines.value(1), QStringLiteral("shown"));
    QVERIFY(run.lines.value(2) != QStringLiteral("uid: 0"));
    QCOMPARE(run.lines.mid(3),
             QStringList({QStringLiteral("locked readable: 0"),
                          QStringLiteral("campaign: Survival/Control")}));
}

void RobustnessUnixTest::leavesTheGameFolderAsItWas()
{
    GameFolder game;
    copyFolder(QFileInfo(stubGamePath()).absolutePath() + QStringLiteral("/left4dead/maps"),
               game.mapsPath());
    const Entries made(game.mapsPath(),
                       {"folder.launcher/", "dangling.launcher -> missing.launcher"});
    // The game in this folder hands over to a stub elsewhere, which keeps
    // its record there: the game folder itself must not change at all.
    const GameFolder recorder;
    game.writeGame(
            "#!/bin/sh\nexec '"
            + QFile::encodeName(QDir(recorder.path()).filePath(QStringLiteral("left4dead.exe")))
            + "' \"$@\"\n");
    const QStringList before = folderState(game.path());

    const ChildRun run = runChild(QStringLiteral("visit"), game.path());
    QVERIFY2(run.finished && !run.crashed, run.errors.constData());
    QCOMPARE(run.exitCode, 0);
    const std::optional<QStringList> record = recorder.waitForRecord();
    QVERIFY(record);
    QVERIFY(record->contains(QStringLiteral("+map")));
    QCOMPARE(folderState(game.path()), before);
}

QUORVANE_PLATFORM_TESTS(RobustnessUnixTest);
QUORVANE_PLATFORM_CHILD_ACTION(childAction);
#include "tst_robustness_unix.moc"
