// SPDX-License-Identifier: MIT
// quorvane-check on what Unix alone has: links, FIFOs, names and command
// lines that are not UTF-8, Steam's roots below HOME.
#include "tst_check.h"

#include "coresupport.h"

#include "checkcommand.h"

#include "game/gamefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Tests the checker at three levels: checkLauncherEntry on a single entry, runCommand on a folder,
// and the built program as a child process. The first tests build entries such as links, FIFOs and
// undecodable names, and compare the report's lines, verdicts and exit status. The last test,
// game, sets up a home, a working folder and a Steam library from each row of game_data, then runs
// the program with --game. Its rows are written with placeholder characters, which game replaces
// with the real temporary paths before comparing.
class CheckUnixTest : public CheckTest
{
    Q_OBJECT

protected slots:
    void report_data();
    void game_data();

private slots:
    void pictureLinkedOutIsRefused();
    void fifoIsSkippedUnopened();
    void replacedAfterTheListingIsSkippedUnread();
    void undecodableNameIsReported();
    void undecodableArgumentIsReported();
    void folderInLauncherOrder();
    void game();
};

void CheckUnixTest::report_data()
{
    CheckTest::report_data();
    // The file holds the raw byte 1 in its name, while the report has to print it as the four
    // visible characters \x01.
    QTest::newRow("a control character in the picture")
            << withPicture("a\x01.png") << QStringList("a\x01.png") << CheckVerdict::Accepted
            << refused("a\\x01.png", "it holds a control character");
    // Folders that tell letter case apart, as Linux's do.
    const QString caseAdvice = QStringLiteral(
            "Windows ignores letter case, Linux does not, so write the name as the file has it");
    // The verdict stays Accepted: a picture that cannot be found under the written name costs a
    // warning, not the launcher file.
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

void CheckUnixTest::pictureLinkedOutIsRefused()
{
    const QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("a.png"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at once. The
    // target has to exist, so that the refusal is about where the link leads and not about a
    // missing file.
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

void CheckUnixTest::fifoIsSkippedUnopened()
{
    const GameFolder game;
    const QString path = QDir(game.mapsPath()).filePath(QStringLiteral("pipe.launcher"));
    // Makes the FIFO at this path and counts readers. A plain open for reading would block until a
    // writer came; the watch releases such a reader, so a failure shows as a count and not as a
    // hang.
    const FifoWatch fifo(path);

    const CheckReport report = checkLauncherEntry(QFileInfo(path), QStringLiteral("pipe.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines,
             QStringList("pipe.launcher: skipped: not a regular file, so the launcher does not "
                         "open it"));
    QCOMPARE(fifo.readersReleased(), 0);
}

void CheckUnixTest::replacedAfterTheListingIsSkippedUnread()
{
    const GameFolder game;
    const QString path = game.writeMapsFile(QStringLiteral("t.launcher"), withPicture(""));
    const QFileInfo listed(path);
    // More than a check of the setup: QFileInfo caches what it learns here, so listed goes on
    // describing a regular file after the path has been replaced.
    QVERIFY(listed.isFile());
    QVERIFY(QFile::remove(path));
    // Takes over the path just freed, so the name now leads to a FIFO while the listing's
    // information still says file.
    const FifoWatch fifo(path);

    // Passes the stale QFileInfo on purpose. To reach Skipped with no reader counted, the check
    // has to look at the path anew and not rely on the cached answer.
    const CheckReport report = checkLauncherEntry(listed, QStringLiteral("t.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines,
             QStringList("t.launcher: skipped: not a regular file, so the launcher does not "
                         "open it"));
    QCOMPARE(fifo.readersReleased(), 0);
}

void CheckUnixTest::undecodableNameIsReported()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("ok.launcher"), withPicture(""));
    // Latin-1 bytes from an old archive; Qt can name neither the file nor
    // its copy, so both are made and removed by their bytes.
    const QByteArray maps = QFile::encodeName(game.mapsPath());
    // The second name mixes a control byte, a real backslash and an invalid byte, to exercise the
    // escaping. The third is no launcher file and must not turn up in the report or in its count.
    const QList<QByteArray> names = {"caf\xe9.launcher", "\x01\\\xff.LAUNCHER", "caf\xe9.txt"};
    for (const QByteArray &name : names) {
        const int fd = ::open(maps + '/' + name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const CommandRun run = runCommand({game.mapsPath()});
    // Has to follow the run, which reads the folder, and precede the comparisons, which return
    // from the test when they fail.
    for (const QByteArray &name : names)
        ::unlink(maps + '/' + name);

    const QString rejected
            = QStringLiteral(": rejected: the name is not valid UTF-8, so the launcher cannot "
                             "open the file and leaves it out; rename it (plain ASCII names are "
                             "safest)");
    const QDir folder(game.mapsPath());
    // Undecodable names come after the ordinary listing, in byte order: \x01 before c, and both
    // after ok.launcher. The backslash is itself written as \x5c, so it cannot be mistaken for the
    // start of an escape.
    QCOMPARE(
            run.out.split(u'\n'),
            QStringList({folder.filePath(QStringLiteral("ok.launcher: accepted under Cooperative")),
                         QStringLiteral("  campaign row \"A\", map \"m\""),
                         folder.filePath(QStringLiteral("\\x01\\x5c\\xff.LAUNCHER")) + rejected,
                         folder.filePath(QStringLiteral("caf\\xe9.launcher")) + rejected,
                         "3 files: 1 accepted, 2 rejected, 0 skipped", ""}));
    QCOMPARE(run.status, 1);
}

// A name that is not valid UTF-8, given on the command line: the program
// hears it through a shell, which passes the bytes as they are.
void CheckUnixTest::undecodableArgumentIsReported()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("ok.launcher"), withPicture(""));
    const QByteArray name = QFile::encodeName(game.mapsPath()) + "/caf\xe9.launcher";
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The program's path is passed as $0 and the working folder is the maps folder, so both names
    // are relative and are reported without a folder. printf's octal 351 is the byte 0xe9. With
    // exec the program replaces the shell, so the exit code is its own.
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
}

void CheckUnixTest::folderInLauncherOrder()
{
    const GameFolder game;
    // Of these eight names and Beta.launcher, three must stay out of the report: the hidden file,
    // notes.txt and the FIFO. That leaves the six files of the summary line.
    const QDir maps(game.mapsPath());
    // The listing leaves FIFOs out, but not a link to one.
    const QStringList names = {"gamma.launcher", "alpha.launcher",
                               "_x.LAUNCHER",    ".hidden.launcher",
                               "notes.txt",      "folder.launcher/",
                               "pipe.launcher|", "link.launcher -> pipe.launcher"};
    const Entries entries(maps.path(), names, withPicture(""));
    // Written apart from the others because its content differs. It is wrong twice over: "coop" is
    // no known mode, and the file stops after two lines, which gives the report its "also" line.
    game.writeMapsFile(QStringLiteral("Beta.launcher"), "B\ncoop\n");

    // The trailing slash must not show up doubled in the reported paths.
    const CommandRun run = runCommand({game.mapsPath() + u'/'});
    // Paths as the system writes them: with backslashes on Windows.
    const auto in = [&](const char *line) {
        return QDir::toNativeSeparators(maps.filePath(QString::fromUtf8(line)));
    };
    const QString skipped = QStringLiteral(": skipped: not a regular file, so the launcher does "
                                           "not open it");
    // Letter case is ignored in the order, so Beta falls between alpha and folder. The underscore
    // sorts first because it is compared with lower-case letters, which it precedes, though it
    // would follow upper-case ones.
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

void CheckUnixTest::game_data()
{
    // No base version is called here, so this slot declares all its columns itself, in the order
    // in which game's rows are filled.
    QTest::addColumn<QString>("place"); // of the game: "working folder", "root", "library", "none"
    QTest::addColumn<QByteArray>("game"); // left4dead.exe, none when null
    QTest::addColumn<bool>("maps");
    QTest::addColumn<QStringList>("clients"); // stub Steam clients on the PATH
    // The manifest beside the game, in its library's steamapps; none when null.
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QStringList>("lines"); // "%" the working folder, "~" the Steam
                                            // folder, "@" the library, "$" the clients,
                                            // "^" HOME
    QTest::addColumn<int>("status");

    // The length is given because the text ends in a zero byte, at which a constructor without it
    // would stop, keeping three bytes.
    const QByteArray windows("MZ\x90\0", 4);
    const QStringList all = {"steam", "flatpak", "snap"};
    const QString noWorkingFolder = QStringLiteral("working folder \"%\": no left4dead.exe");
    // The first two candidate Steam folders are never created, so these lines come before anything
    // the third one, "~", has to say.
    const QStringList home = {noWorkingFolder, "Steam folder \"~0\": not a folder",
                              "Steam folder \"~1\": not a folder"};
    const QString inRoot = QStringLiteral("Steam folder \"~\": holds steamapps/common/left 4 dead");
    const QString rootGame = QStringLiteral("~/steamapps/common/left 4 dead");
    const QString rootFolders
            = "game folder: \"" + rootGame + "\"\nmaps folder: \"" + rootGame + "/left4dead/maps\"";
    // Where the language of a game in the library `library` was looked for,
    // and none found.
    const auto noLanguage = [](const QString &library) {
        // The two registry lines differ in their place: one lies in the Steam folder, the other
        // below HOME.
        return QStringList(
                {"language: english, as no place names one",
                 "  the game's manifest \"" + library + "/steamapps/appmanifest_500.acf\": missing",
                 "  Steam's registry.vdf \"~/registry.vdf\": missing",
                 "  Steam's registry.vdf \"^/.steam/registry.vdf\": missing"});
    };
    // What the sources of campaigns in a game folder of `game` hold: nothing.
    const auto noSources = [](const QString &game, bool maps) {
        QStringList lines;
        // The launcher files line, like the pack and missions lines further down, is expected only
        // when the row has a maps folder.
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

    // All three clients are on the PATH, and the native one is the one that must be chosen.
    QTest::newRow("in a library, through the native client")
            << "library" << windows << true << all << QByteArray()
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
                    + noLanguage("@") + noSources("@/steamapps/common/left 4 dead", true)
            << 0;
    // The content starts with a script's first line and not with MZ, so the game is started
    // directly even though every client is available.
    QTest::newRow("below the Steam folder, not a Windows program")
            << "root" << QByteArray("#!/bin/sh\n") << true << all << QByteArray()
            << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: \"" + rootGame
                                  + "/left4dead.exe\" itself, then the game's arguments (it is "
                                    "not a Windows program)")
                    + noLanguage("~") + noSources(rootGame, true)
            << 0;
    // snap is listed first, yet flatpak must be chosen, so the order comes from the program and
    // not from the row. The missing maps folder is reported but leaves the status at 0. No
    // manifest or registry is named, since this game lies in no Steam library.
    QTest::newRow("in the working folder without maps, through Flatpak")
            << "working folder" << windows << false << QStringList({"snap", "flatpak"})
            << QByteArray()
            << QStringList({"working folder \"%\": holds left4dead.exe", "game folder: \"%\"",
                            "maps folder: missing, so Quorvane says \"Incorrect Left 4 Dead "
                            "folder\"",
                            "launch: \"$/flatpak\" \"run\" \"com.valvesoftware.Steam\" "
                            "\"-applaunch\" \"500\", then the game's arguments",
                            "language: english, as no place names one"})
                    + noSources("%", false)
            << 0;
    QTest::newRow("no Steam client") << "root" << windows << true << QStringList() << QByteArray()
                                     << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: no Steam client (steam, flatpak or snap on the PATH), "
                                  "so Launch shows a box and starts nothing")
                    + noLanguage("~") + noSources(rootGame, true)
                                     << 0;
    // Below a Steam folder the game's folder is enough to be found; the missing left4dead.exe only
    // changes the launch line. In the working folder that file is what the search looks for.
    QTest::newRow("no left4dead.exe") << "root" << QByteArray() << true << all << QByteArray()
                                      << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList("launch: nothing, the game folder holds no left4dead.exe")
                    + noLanguage("~") + noSources(rootGame, true)
                                      << 0;
    QStringList russianSources = noSources(rootGame, true);
    // Index 2 puts the line after the launcher files and content folders lines and before the one
    // about English texts.
    russianSources.insert(2,
                          "russian texts (resource/left4dead_russian.txt): none found, so a "
                          "#token title shows the English text");
    // The manifest's "Russian" is quoted as it stands but used in lower case. Once it has named a
    // language, the registry files are no longer looked at, so they have no lines.
    QTest::newRow("the language the manifest chooses")
            << "root" << windows << true << all
            << QByteArray("\"AppState\" { \"UserConfig\" { \"language\" \"Russian\" } }")
            << home + QStringList(inRoot) + rootFolders.split(u'\n')
                    + QStringList({"launch: \"$/steam\" \"-applaunch\" \"500\", then the game's "
                                   "arguments",
                                   "language: russian, from the game's manifest "
                                   "\"~/steamapps/appmanifest_500.acf\"",
                                   "  the game's manifest \"~/steamapps/appmanifest_500.acf\": "
                                   "names \"Russian\""})
                    + russianSources
            << 0;
    // The library whose apps hold the game is tried before "~", though the list has it second. The
    // three libraries read before the cut still count, and the search goes on to the remaining
    // candidate folders before giving up with status 1.
    QTest::newRow("not found") << "none" << QByteArray() << true << all << QByteArray()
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
void CheckUnixTest::game()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, game);
    QFETCH(bool, maps);
    QFETCH(QStringList, clients);
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    const QTemporaryDir home;
    const QTemporaryDir work;
    const QTemporaryDir library;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    // Using the third candidate leaves two missing ones ahead of it and others behind it, so the
    // report shows the search passing over folders.
    const QString steam = roots.at(2).path;
    QVERIFY(QDir().mkpath(steam + QStringLiteral("/steamapps")));
    QFile list(steam + QStringLiteral("/steamapps/libraryfolders.vdf"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // In "none" the list is cut after its third library.
    list.write("\"libraryfolders\" { \"0\" { \"path\" \"" + steam.toUtf8()
               + "\" } \"1\" { \"path\" \"" + library.path().toUtf8()
               + "\" \"apps\" { \"500\" \"1\" } } \"2\" \"relative\" "
               + (place == u"none" ? "\"2\" \"/cut" : "}"));
    // Closed here so that the content is on disk before the child process reads it.
    list.close();
    const QString common = QStringLiteral("/steamapps/common/left 4 dead");
    const QString folder = place == u"working folder" ? work.path()
            : place == u"library"                     ? library.path() + common
            : place == u"root"                        ? steam + common
                                                      : QString();
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder + (maps ? QStringLiteral("/left4dead/maps") : QString())));
        // Null means that no file is made at all, which is a different case from a file that
        // exists but is empty.
        if (!game.isNull()) {
            QFile exe(folder + QStringLiteral("/left4dead.exe"));
            QVERIFY(exe.open(QIODevice::WriteOnly));
            exe.write(game);
        }
    }
    // Two steps up from steamapps/common/left 4 dead is steamapps, where the manifest belongs.
    // cleanPath resolves the dots in the text before the file is written.
    if (!manifest.isNull())
        writeFile(QDir::cleanPath(folder + QStringLiteral("/../../appmanifest_500.acf")), manifest);
    const SteamClients stubs(clients);
    QProcessEnvironment environment = environmentWithHome(home.path());
    // PATH becomes the stubs' folder alone, so a Steam client installed on the machine cannot
    // change the launch line. stubs has to live until the program has finished.
    environment.insert(QStringLiteral("PATH"), stubs.path());

    const ChildRun run = runProgram(QStringLiteral(QUORVANE_CHECK_PROGRAM),
                                    {QStringLiteral("--game")}, work.path(), environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QStringList expected;
    for (QString line : lines) {
        // Numbered placeholders go first: replacing "~" beforehand would turn "~3" into the Steam
        // folder's path followed by a 3.
        for (int i = 0; i < roots.size(); ++i)
            line.replace(QStringLiteral("~%1").arg(i), roots.at(i).path);
        expected << line.replace(u'^', home.path())
                            .replace(u'~', steam)
                            .replace(u'@', library.path())
                            .replace(u'%', work.path())
                            .replace(u'$', stubs.path());
    }
    QCOMPARE(run.lines, expected);
    // Even the "not found" row expects nothing on the error stream: that message is part of the
    // normal output, and only the status tells the failure.
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, status);
}

QUORVANE_PLATFORM_TESTS(CheckUnixTest);
#include "tst_check_unix.moc"
