// SPDX-License-Identifier: MIT
#include "coresupport.h"
#include "missionsupport.h"
#include "vtfwriter.h"

#include "checkcommand.h"
#include "checkreport.h"
#include "gamecheck.h"

#include "game/gamefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(CheckVerdict)

static const QString harborRun = QStringLiteral("Harbor Run\nVERSUS\nTidewater Mappers\n"
                                                "https://example.org/harbor\nharbor_run.jpg\n");

// A cooperative campaign "A" with one map and `picture` as its picture file.
static QByteArray withPicture(const QByteArray &picture)
{
    return "A\ncooperative\nc\nw\n" + picture + "\nT\nm\n";
}

static QByteArray utf16WithBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

static const QString accepted = QStringLiteral("t.launcher: accepted under Cooperative");
static const QString oneMapRow = QStringLiteral("  campaign row \"A\", map \"m\"");

// The report of `bytes` as a launcher file named t.launcher in a maps folder
// that also holds `pictures` (empty files, subfolders made as needed).
static CheckReport reportOf(const QByteArray &bytes, const QStringList &pictures = {})
{
    const GameFolder game;
    for (const QString &picture : pictures)
        game.writeMapsFile(picture, QByteArray());
    const QString path = game.writeMapsFile(QStringLiteral("t.launcher"), bytes);
    return checkLauncherEntry(QFileInfo(path), QStringLiteral("t.launcher"));
}

struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

static CommandRun runCommand(const QStringList &arguments)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = runCheck(arguments, out, err);
    return run;
}

class CheckTest : public QObject
{
    Q_OBJECT

private slots:
    void report_data();
    void report();
    void pictureLinkedOutIsRefused();
    void fifoIsSkippedUnopened();
    void missingFileIsSkipped();
    void replacedAfterTheListingIsSkippedUnread();
    void tooLargeIsRejectedUnread_data();
    void tooLargeIsRejectedUnread();
    void undecodableNameIsReported();
    void undecodableArgumentIsReported();
    void folderInLauncherOrder();
    void folderWithoutLauncherFiles();
    void packsMissionsAndGameFolders_data();
    void picturesOfAPack_data();
    void picturesOfAPack();
    void packsMissionsAndGameFolders();
    void gameLinesWithNativeSeparators();
    void arguments_data();
    void arguments();
    void program_data();
    void program();
#ifndef Q_OS_WIN
    void game_data();
    void game();
#endif
};

void CheckTest::report_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<CheckVerdict>("verdict");
    QTest::addColumn<QStringList>("lines");

    const QString versusRows
            = QStringLiteral("t.launcher: accepted under Versus\n"
                             "  campaign row \"Harbor Run\"\n"
                             "    map row \"Chapter 1: The Docks\", map \"hr_docks\"\n");
    QTest::newRow("the title left over after the map list")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\nChapter 2: The Lighthouse\nhr_lighthouse\n"
                  "Chapter 3: The Bridge\n\nhr_bridge\n")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows
                + "    map row \"Chapter 2: The Lighthouse\", map \"hr_lighthouse\"\n"
                  "  warning: line 10 \"Chapter 3: The Bridge\" is a map title without a map name, "
                  "so the launcher ignores it and every later line")
                       .split(u'\n');
    QTest::newRow("the file ending with the map list")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\nChapter 2: The Lighthouse\nhr_lighthouse")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows + "    map row \"Chapter 2: The Lighthouse\", map \"hr_lighthouse\"")
                       .split(u'\n');
    QTest::newRow("an empty line after the map list")
            << (harborRun + "Chapter 1: The Docks\nhr_docks\n\n").toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << QStringList({"t.launcher: accepted under Versus",
                            "  campaign row \"Harbor Run\", map \"hr_docks\""});
    QTest::newRow("an empty line that shifts the pairs")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\n\nChapter 2: The Lighthouse\nhr_lighthouse\n")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows
                + "    map row \"\", map \"Chapter 2: The Lighthouse\"\n"
                  "  warning: line 9 map name \"Chapter 2: The Lighthouse\" holds a space or a "
                  "colon, like a title; an empty line may have shifted the pairs\n"
                  "  warning: line 10 \"hr_lighthouse\" is a map title without a map name, so the "
                  "launcher ignores it and every later line")
                       .split(u'\n');
    QTest::newRow("one map, CR LF, no last line end")
            << QByteArray("A\r\ncooperative\r\n\r\n\r\n\r\nThe Quarry\r\nm") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    QTest::newRow("a map name with a space")
            << QByteArray("A\nSurvival\n\n\n\nT\nsome map\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList(
                       {"t.launcher: accepted under Survival",
                        "  campaign row \"A\", map \"some map\"",
                        "  warning: line 7 map name \"some map\" holds a space or a colon, like "
                        "a title; an empty line may have shifted the pairs"});
    QTest::newRow("rows named like mode rows")
            << QByteArray("Versus\nversus\n\n\n\nSurvival\nm1\nT\nm2\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList({"t.launcher: accepted under Versus", "  campaign row \"Versus\"",
                            "    map row \"Survival\", map \"m1\"", "    map row \"T\", map \"m2\"",
                            "  warning: line 1 \"Versus\" is the name of a mode row; the launcher "
                            "takes this row for one and launches nothing from it",
                            "  warning: line 6 \"Survival\" is the name of a mode row; the "
                            "launcher takes this row for one and launches nothing from it"});
    QTest::newRow("control characters shown escaped")
            << QByteArray("Red\x1b[31m\tName\ncooperative\n\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList({accepted, "  campaign row \"Red\\x1b[31m\\tName\", map \"m\""});

    QTest::newRow("an empty file") << QByteArray() << QStringList() << CheckVerdict::Rejected
                                   << QStringList("t.launcher: rejected: the file is empty");
    QTest::newRow("no campaign name")
            << QByteArray("\nversus\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 1 is empty, so the campaign has no name");
    QTest::newRow("no mode line")
            << QByteArray("A\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: the file ends before line 2, so it has no mode");
    QTest::newRow("an abbreviated mode")
            << QByteArray("A\ncoop\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 2 \"coop\" is not one of cooperative, "
                           "versus, survival");
    QTest::newRow("spaces around the mode")
            << QByteArray("A\n versus \n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \" versus \" is not one of cooperative, "
                            "versus, survival",
                            "  warning: line 2 has spaces around \"versus\"; the launcher trims "
                            "nothing"});
    QTest::newRow("a tab before the mode")
            << QByteArray("A\n\tSurvival\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \"\\tSurvival\" is not one of "
                            "cooperative, versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            "  warning: line 2 has spaces around \"Survival\"; the launcher trims "
                            "nothing"});
    QTest::newRow("a misspelled mode with spaces")
            << QByteArray("A\n versis\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \" versis\" is not one of cooperative, "
                            "versus, survival",
                            "  also: the file ends before line 7, so it has no map"});
    QTest::newRow("line 7 empty")
            << QByteArray("A\nversus\n\n\n\nT\n\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 7 is empty, so the file has no map");
    QTest::newRow("the file ending after line 6")
            << QByteArray("A\nversus\n\n\n\nT\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: the file ends before line 7, so it has no map");

    const auto refused = [](const QString &picture, const QString &reason) {
        return QStringList({accepted, oneMapRow,
                            "  warning: line 5 picture \"" + picture
                                    + "\" is refused by the launcher: " + reason});
    };
    QTest::newRow("a picture in a subfolder")
            << withPicture("pictures/a.png") << QStringList("pictures/a.png")
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    QTest::newRow("a missing picture")
            << withPicture("a.png") << QStringList("b.png") << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow,
                            "  warning: line 5 picture \"a.png\" is missing from the maps folder"});
    QTest::newRow("a picture out of the maps folder")
            << withPicture("..\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("..\\a.png", "it climbs out with \"..\"");
    QTest::newRow("a picture on a network share")
            << withPicture("\\\\host\\share\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("\\\\host\\share\\a.png", "it names a network share");
    QTest::newRow("a picture on a drive")
            << withPicture("C:\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("C:\\a.png", "it names a drive");
    QTest::newRow("an absolute picture")
            << withPicture("/tmp/a.png") << QStringList() << CheckVerdict::Accepted
            << refused("/tmp/a.png", "it is an absolute path");
    QTest::newRow("a colon in the picture")
            << withPicture("ab:c.png") << QStringList() << CheckVerdict::Accepted
            << refused("ab:c.png", "it holds a colon");
    QTest::newRow("a control character in the picture")
            << withPicture("a\x01.png") << QStringList("a\x01.png") << CheckVerdict::Accepted
            << refused("a\\x01.png", "it holds a control character");
    QTest::newRow("a folder as the picture")
            << withPicture("pictures") << QStringList("pictures/a.png") << CheckVerdict::Accepted
            << refused("pictures", "it is not a regular file inside the maps folder");

    const QString utf8Warning = QStringLiteral(
            "  warning: line %1 holds non-ASCII text in UTF-8 without a byte-order mark; Windows "
            "reads such a file in its ANSI code page, so save it with a byte-order mark");
    QTest::newRow("UTF-8 without a byte-order mark")
            << QByteArray("A\ncooperative\nJos\xc3\xa9\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow, utf8Warning.arg(3)});
    QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xef\xbb\xbf"
                          "A\ncooperative\nJos\xc3\xa9\n\n\nT\nm\n")
            << QStringList() << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    QTest::newRow("UTF-16 with a byte-order mark")
            << utf16WithBom(QStringLiteral("Caf\u00e9\ncooperative\n\n\n\nT\nm\n")) << QStringList()
            << CheckVerdict::Accepted
            << QStringList({accepted, QStringLiteral("  campaign row \"Caf\u00e9\", map \"m\"")});
    QTest::newRow("8-bit text that is not UTF-8")
            << QByteArray("A\ncooperative\nJos\xe9\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    // A two-byte character split between the scan's 64 KiB reads.
    const QByteArray head = "A\ncooperative\n";
    QTest::newRow("UTF-8 across reads")
            << head + QByteArray(65535 - head.size(), 'a') + "\xc3\xa9\n\n\nT\nm\n"
            << QStringList() << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow, utf8Warning.arg(3)});
    QTest::newRow("non-ASCII after a long line")
            << head + QByteArray(70000, 'a') + "\nw\xc3\xa9\n\nT\nm\n"
            << QStringList() << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow, utf8Warning.arg(4)});
    QTest::newRow("non-ASCII in a rejected file")
            << QByteArray("\xc3\xa9\ncoop\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \"coop\" is not one of cooperative, "
                            "versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            utf8Warning.arg(1)});

    // Every rule a file breaks, and the slips in the lines that follow.
    QTest::newRow("every rule broken")
            << QByteArray("\nCoop \nc\nw\nmissing.png\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 1 is empty, so the campaign has no name",
                            "  also: line 2 \"Coop \" is not one of cooperative, versus, survival",
                            "  also: line 7 is empty, so the file has no map",
                            "  warning: line 5 picture \"missing.png\" is missing from the maps "
                            "folder"});
    QTest::newRow("no name, a mode with spaces, maps")
            << QByteArray("\n versus\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList(
                       {"t.launcher: rejected: line 1 is empty, so the campaign has no name",
                        "  also: line 2 \" versus\" is not one of cooperative, versus, survival",
                        "  warning: line 2 has spaces around \"versus\"; the launcher trims "
                        "nothing"});
    const QString caseAdvice = QStringLiteral(
            "Windows ignores letter case, Linux does not, so write the name as the file has it");
    QTest::newRow("a picture under another letter case")
            << withPicture("pictures/harbor.PNG") << QStringList("Pictures/Harbor.png")
            << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow,
                            "  warning: line 5 picture \"pictures/harbor.PNG\" is missing from the "
                            "maps folder, but \"Pictures/Harbor.png\" is there: "
                                    + caseAdvice});
    QTest::newRow("maps under another letter case")
            << QByteArray("A\ncooperative\n\n\n\nT1\nHR_Docks\nT2\nhr_bridge\nT3\nhr_pier\n")
            << QStringList({"hr_docks.bsp", "HR_BRIDGE.BSP", "hr_pier.bsp"})
            << CheckVerdict::Accepted
            << QStringList(
                       {accepted, "  campaign row \"A\"", "    map row \"T1\", map \"HR_Docks\"",
                        "    map row \"T2\", map \"hr_bridge\"",
                        "    map row \"T3\", map \"hr_pier\"",
                        "  warning: line 7 map name \"HR_Docks\": the folder holds no such map, "
                        "but \"hr_docks.bsp\" is there: "
                                + caseAdvice,
                        "  warning: line 9 map name \"hr_bridge\": the folder holds no such "
                        "map, but \"HR_BRIDGE.BSP\" is there: "
                                + caseAdvice});
}

void CheckTest::report()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, pictures);
    QFETCH(CheckVerdict, verdict);
    QFETCH(QStringList, lines);
    QUORVANE_SKIP_UNIX_ENTRIES(pictures);
#ifdef Q_OS_WIN
    if (QByteArray(QTest::currentDataTag()).contains("letter case"))
        QSKIP("Windows finds a file whatever the letter case of its name");
#endif

    const CheckReport report = reportOf(file, pictures);
    QCOMPARE(report.lines, lines);
    QCOMPARE(report.verdict, verdict);
}

void CheckTest::pictureLinkedOutIsRefused()
{
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a shortcut here, not a link");
#endif
    const QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("a.png"));
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    const GameFolder game;
    QVERIFY(QFile::link(outside, QDir(game.mapsPath()).filePath(QStringLiteral("a.png"))));
    const QString path = game.writeMapsFile(QStringLiteral("t.launcher"), withPicture("a.png"));

    const CheckReport report = checkLauncherEntry(QFileInfo(path), QStringLiteral("t.launcher"));
    QCOMPARE(report.lines,
             QStringList({accepted, oneMapRow,
                          "  warning: line 5 picture \"a.png\" is refused by the launcher: it is "
                          "not a regular file inside the maps folder"}));
}

void CheckTest::fifoIsSkippedUnopened()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are Unix entries");
#else
    const GameFolder game;
    const QString path = QDir(game.mapsPath()).filePath(QStringLiteral("pipe.launcher"));
    const FifoWatch fifo(path);

    const CheckReport report = checkLauncherEntry(QFileInfo(path), QStringLiteral("pipe.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines,
             QStringList("pipe.launcher: skipped: not a regular file, so the launcher does not "
                         "open it"));
    QCOMPARE(fifo.readersReleased(), 0);
#endif
}

void CheckTest::missingFileIsSkipped()
{
    const QTemporaryDir dir;
    const CheckReport report = checkLauncherEntry(
            QFileInfo(dir.filePath(QStringLiteral("gone.launcher"))), QStringLiteral("gone"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines, QStringList("gone: skipped: no such file"));
}

void CheckTest::replacedAfterTheListingIsSkippedUnread()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are Unix entries");
#else
    const GameFolder game;
    const QString path = game.writeMapsFile(QStringLiteral("t.launcher"), withPicture(""));
    const QFileInfo listed(path);
    QVERIFY(listed.isFile());
    QVERIFY(QFile::remove(path));
    // A reader that blocks is released after a second, and counted.
    const FifoWatch fifo(path, std::chrono::seconds(1));

    const CheckReport report = checkLauncherEntry(listed, QStringLiteral("t.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines,
             QStringList("t.launcher: skipped: not a regular file, so the launcher does not "
                         "open it"));
    QCOMPARE(fifo.readersReleased(), 0);
#endif
}

void CheckTest::tooLargeIsRejectedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("8 MiB and a byte") << qint64((8 << 20) + 1);
    QTest::newRow("4 GiB") << (qint64(4) << 30);
}

void CheckTest::tooLargeIsRejectedUnread()
{
    QFETCH(qint64, size);
    const GameFolder game;
    // Sparse, after a valid campaign: its size alone rejects it.
    QFile file(game.writeMapsFile(QStringLiteral("t.launcher"), withPicture("")));
    QVERIFY(file.resize(size));
    const CheckReport report = checkLauncherEntry(QFileInfo(file), QStringLiteral("t.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Rejected);
    QCOMPARE(report.lines,
             QStringList(QStringLiteral("t.launcher: rejected: too large, %1 bytes; the launcher "
                                        "leaves out files over 8388608 bytes (8 MiB) unread")
                                 .arg(size)));
}

void CheckTest::undecodableNameIsReported()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows file names are UTF-16, never undecodable bytes");
#else
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("ok.launcher"), withPicture(""));
    // Latin-1 bytes from an old archive; Qt can name neither the file nor
    // its copy, so both are made and removed by their bytes.
    const QByteArray maps = QFile::encodeName(game.mapsPath());
    const QList<QByteArray> names = {"caf\xe9.launcher", "\x01\\\xff.LAUNCHER", "caf\xe9.txt"};
    for (const QByteArray &name : names) {
        const int fd = ::open(maps + '/' + name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const CommandRun run = runCommand({game.mapsPath()});
    for (const QByteArray &name : names)
        ::unlink(maps + '/' + name);

    const QString rejected
            = QStringLiteral(": rejected: the name is not valid UTF-8, so the launcher cannot "
                             "open the file and leaves it out; rename it (plain ASCII names are "
                             "safest)");
    const QDir folder(game.mapsPath());
    QCOMPARE(
            run.out.split(u'\n'),
            QStringList({folder.filePath(QStringLiteral("ok.launcher: accepted under Cooperative")),
                         QStringLiteral("  campaign row \"A\", map \"m\""),
                         folder.filePath(QStringLiteral("\\x01\\x5c\\xff.LAUNCHER")) + rejected,
                         folder.filePath(QStringLiteral("caf\\xe9.launcher")) + rejected,
                         "3 files: 1 accepted, 2 rejected, 0 skipped", ""}));
    QCOMPARE(run.status, 1);
#endif
}

// A name that is not valid UTF-8, given on the command line: the program
// hears it through a shell, which passes the bytes as they are.
void CheckTest::undecodableArgumentIsReported()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows command lines are UTF-16, never undecodable bytes");
#else
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("ok.launcher"), withPicture(""));
    const QByteArray name = QFile::encodeName(game.mapsPath()) + "/caf\xe9.launcher";
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const ChildRun run = runProgram(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" ok.launcher \"$(printf 'caf\\351.launcher')\""),
             QStringLiteral(QUORVANE_CHECK_PROGRAM)},
            game.mapsPath());
    ::unlink(name);
    QVERIFY(run.finished);
    QCOMPARE(run.lines,
             QStringList({"ok.launcher: accepted under Cooperative", oneMapRow,
                          "caf\\xe9.launcher: rejected: the name is not valid UTF-8, so the "
                          "launcher cannot open the file and leaves it out; rename it (plain "
                          "ASCII names are safest)",
                          "2 files: 1 accepted, 1 rejected, 0 skipped"}));
    QCOMPARE(run.exitCode, 1);
#endif
}

void CheckTest::folderInLauncherOrder()
{
    const GameFolder game;
    const QDir maps(game.mapsPath());
    // The listing leaves FIFOs out, but not a link to one.
    const QStringList names = {"gamma.launcher", "alpha.launcher",
                               "_x.LAUNCHER",    ".hidden.launcher",
                               "notes.txt",      "folder.launcher/",
                               "pipe.launcher|", "link.launcher -> pipe.launcher"};
    QUORVANE_SKIP_UNIX_ENTRIES(names);
    const Entries entries(maps.path(), names, withPicture(""));
    game.writeMapsFile(QStringLiteral("Beta.launcher"), "B\ncoop\n");

    const CommandRun run = runCommand({game.mapsPath() + u'/'});
    // Paths as the system writes them: with backslashes on Windows.
    const auto in = [&](const char *line) {
        return QDir::toNativeSeparators(maps.filePath(QString::fromUtf8(line)));
    };
    const QString skipped = QStringLiteral(": skipped: not a regular file, so the launcher does "
                                           "not open it");
    QCOMPARE(run.out.split(u'\n'),
             QStringList({in("_x.LAUNCHER: accepted under Cooperative"), oneMapRow,
                          in("alpha.launcher: accepted under Cooperative"), oneMapRow,
                          in("Beta.launcher: rejected: line 2 \"coop\" is not one of "
                             "cooperative, versus, survival"),
                          "  also: the file ends before line 7, so it has no map",
                          in("folder.launcher") + skipped,
                          in("gamma.launcher: accepted under Cooperative"), oneMapRow,
                          in("link.launcher") + skipped,
                          "6 files: 3 accepted, 1 rejected, 2 skipped", ""}));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 1);
    QCOMPARE(entries.fifoReaders(), 0);
}

void CheckTest::folderWithoutLauncherFiles()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("notes.txt"), withPicture(""));
    const CommandRun run = runCommand({game.mapsPath()});
    QCOMPARE(run.out,
             QDir::toNativeSeparators(game.mapsPath())
                     + QStringLiteral(": no launcher files found\n"));
    QCOMPARE(run.status, 1);
}

void CheckTest::packsMissionsAndGameFolders_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" the game folder
    QTest::addColumn<QStringList>("lines"); // "@" the game folder's absolute path
    QTest::addColumn<int>("status");

    const QString ferry = QStringLiteral("left4dead/addons/ferry.vpk");
    const QStringList ferryLines
            = {"  missions/ferry.txt: accepted under Cooperative, Versus",
               "    Cooperative: campaign row \"Ferry Crossing\"",
               "      map row \"The Landing\", map \"fc_landing\"",
               "      map row \"fc_dock\", map \"fc_dock\"",
               "    Versus: campaign row \"Ferry Crossing\", map \"fc_vs\"",
               "    warning: line 11 map \"fc_dock\": maps/fc_dock.bsp is not in the pack, so the "
               "game cannot load it"};
    QTest::newRow("an add-on") << QStringList(ferry)
                               << QStringList({ferry + ": accepted: VPK version 1, 1 mission file"})
                    + ferryLines + QStringList("1 file: 1 accepted, 0 rejected, 0 skipped")
                               << 0;
    const QStringList ownLines = {
            "  Survival: campaign row \"My Own\", map \"ow_one\"",
            "  warning: line 3 Name \"My Own\" is not letters and digits only (A-Z, a-z, 0-9), "
            "as the game's matchmaking wants",
            "  warning: line 4 Version \"1.2\" is not digits only, as the game's matchmaking wants",
            "  note: DisplayTitle \"#QV_Own\" is looked up in the game's English texts; not found "
            "there, the campaign shows its Name"};
    QTest::newRow("a mission file")
            << QStringList("left4dead/missions/own.txt")
            << QStringList("left4dead/missions/own.txt: accepted under Survival") + ownLines
                    + QStringList("1 file: 1 accepted, 0 rejected, 0 skipped")
            << 0;
    QTest::newRow("a pack and a mission file that are missing")
            << QStringList({"gone.vpk", "GONE.TXT"})
            << QStringList({"gone.vpk: skipped: no such file", "GONE.TXT: skipped: no such file",
                            "2 files: 0 accepted, 0 rejected, 2 skipped"})
            << 1;
    QTest::newRow("a game folder")
            << QStringList("@")
            << QStringList({"game folder \"@\": checking its maps folder \"@/left4dead/maps\"",
                            "@/left4dead/maps/bad.launcher: rejected: line 2 \"coop\" is not one "
                            "of cooperative, versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            "content folders: \"left4dead\" alone: left4dead/gameinfo.txt is "
                            "missing or unreadable",
                            "English texts: none found, so a #token title shows the mission's "
                            "Name",
                            "game pack \"@/left4dead/pak01_dir.vpk\": missing",
                            "missions folder \"@/left4dead/missions\": accepted: 1 mission file",
                            "  missions/own.txt: accepted under Survival"})
                    + QStringList(ownLines).replaceInStrings(QRegularExpression("^"), "  ")
                    + QStringList({"add-on \"@/left4dead/addons/ferry.vpk\": accepted: VPK "
                                   "version 1, 1 mission file"})
                    + ferryLines
                    + QStringList({"add-on \"@/left4dead/addons/junk.vpk\": rejected: not a pack: "
                                   "no VPK signature at byte 0",
                                   "4 files: 2 accepted, 2 rejected, 0 skipped"})
            << 1;
}

// quorvane-check on packs, mission files and a whole game folder.
void CheckTest::packsMissionsAndGameFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    const GameFolder game;
    game.writeMapsFile(QStringLiteral("bad.launcher"), "Bad\ncoop\n");
    QMap<QString, QByteArray> ferry
            = addonFiles(QStringLiteral("ferry.txt"),
                         missionText("Ferry", "coop=fc_landing:The Landing,fc_dock;versus=fc_vs",
                                     "Ferry Crossing"));
    ferry.remove(QStringLiteral("maps/fc_dock.bsp"));
    writeAddon(game.path(), QStringLiteral("ferry.vpk"), ferry);
    writeFileAt(game.path() + QStringLiteral("/left4dead/addons/junk.vpk"), "junk");
    QByteArray own = missionText("My Own", "survival=ow_one", "#QV_Own");
    own.replace("\"Version\"\t\"1\"", "\"Version\"\t\"1.2\"");
    writeFileAt(game.path() + QStringLiteral("/left4dead/missions/own.txt"), own);

    const WorkingFolder here(game.path());
    const QString absolute = QFileInfo(game.path()).absoluteFilePath();
    const CommandRun run = runCommand(arguments.replaceInStrings(QStringLiteral("@"), game.path()));
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts),
             lines.replaceInStrings(QStringLiteral("@"), absolute));
    QCOMPARE(run.status, status);
}

using PackFiles = QMap<QString, QByteArray>;

void CheckTest::picturesOfAPack_data()
{
    QTest::addColumn<PackFiles>("files"); // besides the mission and maps
    QTest::addColumn<QStringList>("lines"); // after the mission's rows

    VtfTexture poster;
    poster.width = 8;
    poster.height = 4;
    VtfTexture chapter;
    chapter.width = 4;
    chapter.height = 4;
    chapter.format = VtfFormat::DXT1;
    const QByteArray material = "\"UnlitGeneric\" { \"$basetexture\" \"vgui/qv/poster_big\" }";
    QTest::newRow("found through a material and directly")
            << PackFiles({{"materials/vgui/qv/poster.vmt", material},
                          {"materials/vgui/qv/poster_big.vtf", vtfFileBytes(poster)},
                          {"materials/vgui/qv/one.vtf", vtfFileBytes(chapter)}})
            << QStringList({"    poster \"qv/poster\": read, 8 x 4, from "
                            "materials/vgui/qv/poster_big.vtf",
                            "    map \"pc_one\" image \"qv/one\": read, 4 x 4, from "
                            "materials/vgui/qv/one.vtf"});
    QByteArray unknown = vtfFileBytes(poster);
    unknown[52] = char(99);
    const QByteArray cut = vtfFileBytes(chapter);
    QTest::newRow("an unknown format, a texture cut short")
            << PackFiles({{"materials/vgui/qv/poster.vmt", material},
                          {"materials/vgui/qv/poster_big.vtf", unknown},
                          {"materials/vgui/qv/one.vtf", cut.left(cut.size() - 1)}})
            << QStringList({"    poster \"qv/poster\": not shown: materials/vgui/qv/poster_big.vtf "
                            "cannot be read: the image format 99 is not read (at byte 52)",
                            "    map \"pc_one\" image \"qv/one\": not shown: "
                            "materials/vgui/qv/one.vtf cannot be read: the image data from byte 96 "
                            "runs past "
                            "the end of the file (103 bytes) (at byte 96)"});
    QTest::newRow("not found")
            << PackFiles()
            << QStringList({"    poster \"qv/poster\": not shown: it is not found; tried "
                            "materials/vgui/qv/poster.vmt, materials/vgui/qv/poster.vtf",
                            "    map \"pc_one\" image \"qv/one\": not shown: it is not found; "
                            "tried materials/vgui/qv/one.vmt, materials/vgui/qv/one.vtf"});
}

// quorvane-check on a pack says of each picture its mission names whether
// it was found and read, and if not why.
void CheckTest::picturesOfAPack()
{
    QFETCH(PackFiles, files);
    QFETCH(QStringList, lines);
    const QByteArray mission
            = "\"mission\" { \"Name\" \"Pics\" \"Version\" \"1\"\n"
              "\"poster\" { \"posterImage\" \"qv/poster\" }\n"
              "\"modes\" { \"coop\" { \"1\" { \"Map\" \"pc_one\" \"Image\" \"qv/one\" }\n"
              "\"2\" { \"Map\" \"pc_two\" \"Image\" \"qv/poster\" } } } }\n";
    files.insert(addonFiles(QStringLiteral("pics.txt"), mission));
    const GameFolder game;
    const QString pack = writeAddon(game.path(), QStringLiteral("pics.vpk"), files);
    const CommandRun run = runCommand({pack});
    QStringList out = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 6 + lines.size());
    QCOMPARE(out.mid(5, lines.size()), lines);
}

// Where the game was looked for, with the paths as the system writes them; on
// Windows the search's own paths hold forward slashes, as Qt's do.
void CheckTest::gameLinesWithNativeSeparators()
{
    GameSearch search;
    search.steps = {
            {GamePlace::SteamRoot, QStringLiteral("C:/Program Files/Steam"), GameFinding::NoGame},
            {GamePlace::LibraryList,
             QStringLiteral("C:/Program Files/Steam/steamapps/libraryfolders.vdf"),
             GameFinding::ListRead, 1},
            {GamePlace::Library, QStringLiteral("D:/Spiele/Große Bibliothek"), GameFinding::Found,
             0, true}};
    search.gameFolder = QStringLiteral("D:/Spiele/Große Bibliothek/steamapps/common/left 4 dead");
    const QStringList lines = gameSearchLines(search, [](const QString &) { return QString(); });
    const auto native = [](const QString &path) {
        return u'"' + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + u'"';
    };
    QCOMPARE(lines.mid(0, 4),
             QStringList({"Steam folder \"" + QDir::toNativeSeparators(search.steps[0].path)
                                  + "\": no steamapps/common/left 4 dead",
                          "  library list \"" + QDir::toNativeSeparators(search.steps[1].path)
                                  + "\": lists 1 library",
                          "  library \"" + QDir::toNativeSeparators(search.steps[2].path)
                                  + "\" (its apps list Left 4 Dead): holds steamapps/common/left "
                                    "4 dead",
                          "game folder: " + native(*search.gameFolder)}));
#ifdef Q_OS_WIN
    for (const QString &line : lines)
        QVERIFY2(!line.contains(u'/') || line.contains(u"steamapps/common"), qPrintable(line));
    QVERIFY(lines.at(0).contains(QStringLiteral("C:\\Program Files\\Steam")));
#endif
}

void CheckTest::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString tryHelp = QStringLiteral("Try \"quorvane-check --help\".\n");
    QTest::newRow("nothing") << QStringList() << 2 << QString()
                             << "quorvane-check: no launcher file or maps folder given\n" + tryHelp;
    QTest::newRow("only the end of options")
            << QStringList("--") << 2 << QString()
            << "quorvane-check: no launcher file or maps folder given\n" + tryHelp;
    QTest::newRow("an unknown option") << QStringList({"a.launcher", "--verbose"}) << 2 << QString()
                                       << "quorvane-check: unknown option --verbose\n" + tryHelp;
    QTest::newRow("--help") << QStringList({"a.launcher", "--help"}) << 0 << checkHelpText()
                            << QString();
    QTest::newRow("-h") << QStringList("-h") << 0 << checkHelpText() << QString();
    QTest::newRow("--version") << QStringList({"a.launcher", "--version"}) << 0
                               << QStringLiteral("quorvane-check " QUORVANE_PROJECT_VERSION "\n")
                               << QString();
    QTest::newRow("--game with a file")
            << QStringList({"--game", "a.launcher"}) << 2 << QString()
            << "quorvane-check: --game takes no file or folder\n" + tryHelp;
    QTest::newRow("a file after the end of options")
            << QStringList({"--", "-h"}) << 1
            << QStringLiteral(
                       "-h: skipped: no such file\n1 file: 0 accepted, 0 rejected, 1 skipped\n")
            << QString();
}

void CheckTest::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const QTemporaryDir empty;
    const WorkingFolder here(empty.path());
    const CommandRun run = runCommand(arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, status);
}

// The program itself: its exit status and which stream gets what.
void CheckTest::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("errors");

    QTest::newRow("accepted") << QStringList("good.launcher") << 0
                              << QStringList({"good.launcher: accepted under Cooperative",
                                              oneMapRow,
                                              "1 file: 1 accepted, 0 rejected, 0 skipped"})
                              << QByteArray();
    QTest::newRow("one rejected")
            << QStringList({"good.launcher", "bad.launcher"}) << 1
            << QStringList({"good.launcher: accepted under Cooperative", oneMapRow,
                            "bad.launcher: rejected: line 1 is empty, so the campaign has no name",
                            "2 files: 1 accepted, 1 rejected, 0 skipped"})
            << QByteArray();
    QTest::newRow("usage error") << QStringList() << 2 << QStringList()
                                 << QByteArray("quorvane-check: no launcher file or maps folder "
                                               "given\nTry \"quorvane-check --help\".\n");
    QTest::newRow("version") << QStringList("--version") << 0
                             << QStringList("quorvane-check " QUORVANE_PROJECT_VERSION)
                             << QByteArray();
    QTest::newRow("help") << QStringList("--help") << 0
                          << checkHelpText().split(u'\n', Qt::SkipEmptyParts) << QByteArray();
}

void CheckTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, errors);

    const GameFolder game;
    game.writeMapsFile(QStringLiteral("good.launcher"), withPicture(""));
    game.writeMapsFile(QStringLiteral("bad.launcher"), "\ncooperative\n\n\n\nT\nm\n");
    const ChildRun run
            = runProgram(QStringLiteral(QUORVANE_CHECK_PROGRAM), arguments, game.mapsPath());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.lines, lines);
    QCOMPARE(run.errors, errors);
    QCOMPARE(run.exitCode, status);
}

#ifndef Q_OS_WIN
void CheckTest::game_data()
{
    QTest::addColumn<QString>("place"); // of the game: "working folder", "root", "library", "none"
    QTest::addColumn<QByteArray>("game"); // left4dead.exe, none when null
    QTest::addColumn<bool>("maps");
    QTest::addColumn<QStringList>("clients"); // stub Steam clients on the PATH
    QTest::addColumn<QStringList>("lines"); // "%" the working folder, "~" the Steam
                                            // folder, "@" the library, "$" the clients
    QTest::addColumn<int>("status");

    const QByteArray windows("MZ\x90\0", 4);
    const QStringList all = {"steam", "flatpak", "snap"};
    const QString noWorkingFolder = QStringLiteral("working folder \"%\": no left4dead.exe");
    const QStringList home = {noWorkingFolder, "Steam folder \"~0\": not a folder",
                              "Steam folder \"~1\": not a folder"};
    const QString inRoot = QStringLiteral("Steam folder \"~\": holds steamapps/common/left 4 dead");
    const QString rootGame = QStringLiteral("~/steamapps/common/left 4 dead");
    const QString rootFolders
            = "game folder: \"" + rootGame + "\"\nmaps folder: \"" + rootGame + "/left4dead/maps\"";
    // What the sources of campaigns in a game folder of `game` hold: nothing.
    const auto noSources = [](const QString &game, bool maps) {
        QStringList lines;
        if (maps)
            lines << "launcher files: 0 in the maps folder";
        lines << "content folders: \"left4dead\" alone: left4dead/gameinfo.txt is missing or "
                 "unreadable"
              << "English texts: none found, so a #token title shows the mission's Name";
        if (maps)
            lines << "game pack \"" + game + "/left4dead/pak01_dir.vpk\": missing"
                  << "missions folder \"" + game + "/left4dead/missions\": missing";
        return lines << "add-ons folder: missing";
    };

    QTest::newRow("in a library, through the native client")
            << "library" << windows << true << all
            << home
                    + QStringList(
                            {"Steam folder \"~\": no steamapps/common/left 4 dead",
                             "  library list \"~/steamapps/libraryfolders.vdf\": lists 3 libraries",
                             "  library list \"~/config/libraryfolders.vdf\": missing",
                             "  library \"@\" (its apps list Left 4 Dead): holds steamapps/common/"
                             "left 4 dead",
                             "game folder: \"@/steamapps/common/left 4 dead\"",
                             "maps folder: \"@/steamapps/common/left 4 dead/left4dead/maps\"",
                             "launch: \"$/steam\" \"-applaunch\" \"500\", then the game's "
                             "arguments"})
                    + noSources("@/steamapps/common/left 4 dead", true)
            << 0;
    QTest::newRow("below the Steam folder, not a Windows program")
            << "root" << QByteArray("#!/bin/sh\n") << true << all
            << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: \"" + rootGame
                                  + "/left4dead.exe\" itself, then the game's arguments (it is "
                                    "not a Windows program)")
                    + noSources(rootGame, true)
            << 0;
    QTest::newRow("in the working folder without maps, through Flatpak")
            << "working folder" << windows << false << QStringList({"snap", "flatpak"})
            << QStringList({"working folder \"%\": holds left4dead.exe", "game folder: \"%\"",
                            "maps folder: missing, so Quorvane says \"Incorrect Left 4 Dead "
                            "folder\"",
                            "launch: \"$/flatpak\" \"run\" \"com.valvesoftware.Steam\" "
                            "\"-applaunch\" \"500\", then the game's arguments"})
                    + noSources("%", false)
            << 0;
    QTest::newRow("no Steam client") << "root" << windows << true << QStringList()
                                     << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: no Steam client (steam, flatpak or snap on the PATH), "
                                  "so Launch shows a box and starts nothing")
                    + noSources(rootGame, true)
                                     << 0;
    QTest::newRow("no left4dead.exe") << "root" << QByteArray() << true << all
                                      << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: nothing, the game folder holds no left4dead.exe")
                    + noSources(rootGame, true)
                                      << 0;
    QTest::newRow("not found") << "none" << QByteArray() << true << all
                               << home
                    + QStringList({"Steam folder \"~\": no steamapps/common/left 4 dead",
                                   "  library list \"~/steamapps/libraryfolders.vdf\": broken; 3 "
                                   "libraries read before the fault",
                                   "  library list \"~/config/libraryfolders.vdf\": missing",
                                   "  library \"@\" (its apps list Left 4 Dead): no "
                                   "steamapps/common/left 4 dead",
                                   "  library \"~\": passed over: the same folder as one looked "
                                   "at before",
                                   "  library \"relative\": passed over: not an absolute path",
                                   "Steam folder \"~3\": not a folder",
                                   "Steam folder \"~4\": not a folder",
                                   "Steam folder \"~5\": not a folder", "Left 4 Dead not found!"})
                               << 1;
}

// The program, as a player runs it to find out where the game is.
void CheckTest::game()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, game);
    QFETCH(bool, maps);
    QFETCH(QStringList, clients);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    const QTemporaryDir home;
    const QTemporaryDir work;
    const QTemporaryDir library;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    const QString steam = roots.at(2).path;
    QVERIFY(QDir().mkpath(steam + QStringLiteral("/steamapps")));
    QFile list(steam + QStringLiteral("/steamapps/libraryfolders.vdf"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // In "none" the list is cut after its third library.
    list.write("\"libraryfolders\" { \"0\" { \"path\" \"" + steam.toUtf8()
               + "\" } \"1\" { \"path\" \"" + library.path().toUtf8()
               + "\" \"apps\" { \"500\" \"1\" } } \"2\" \"relative\" "
               + (place == u"none" ? "\"2\" \"/cut" : "}"));
    list.close();
    const QString common = QStringLiteral("/steamapps/common/left 4 dead");
    const QString folder = place == u"working folder" ? work.path()
            : place == u"library"                     ? library.path() + common
            : place == u"root"                        ? steam + common
                                                      : QString();
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder + (maps ? QStringLiteral("/left4dead/maps") : QString())));
        if (!game.isNull()) {
            QFile exe(folder + QStringLiteral("/left4dead.exe"));
            QVERIFY(exe.open(QIODevice::WriteOnly));
            exe.write(game);
        }
    }
    const SteamClients stubs(clients);
    QProcessEnvironment environment = environmentWithHome(home.path());
    environment.insert(QStringLiteral("PATH"), stubs.path());

    const ChildRun run = runProgram(QStringLiteral(QUORVANE_CHECK_PROGRAM),
                                    {QStringLiteral("--game")}, work.path(), environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QStringList expected;
    for (QString line : lines) {
        for (int i = 0; i < roots.size(); ++i)
            line.replace(QStringLiteral("~%1").arg(i), roots.at(i).path);
        expected << line.replace(u'~', steam)
                            .replace(u'@', library.path())
                            .replace(u'%', work.path())
                            .replace(u'$', stubs.path());
    }
    QCOMPARE(run.lines, expected);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, status);
}

#endif

QTEST_GUILESS_MAIN(CheckTest)
#include "tst_check.moc"
