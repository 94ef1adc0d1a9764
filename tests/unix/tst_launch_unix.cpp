// SPDX-License-Identifier: MIT
// Launches that Unix alone makes: a shell-script game, the Steam client found
// below HOME and on the PATH, sessions and SIGPIPE, a run bit; and
// isWindowsProgram on links and FIFOs.
#include "tst_launch.h"

#include "expectedarguments.h"
#include "testsupport.h"

#include "game/gamefolder.h"
#include "game/startgame.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

// The session the child said it ran in.
static QString sessionOf(const ChildRun &run)
{
    // The prefix "session " is eight characters long, so "session 4711" gives "4711". Without such
    // a line the result is empty, which inOwnSession() treats as a failure.
    const QStringList lines = run.lines.filter(QRegularExpression(QStringLiteral("^session ")));
    return lines.isEmpty() ? QString() : lines.first().mid(8);
}

// Whether a stub's recorded "session-id process-id" shows that it leads a
// session of its own, not the child's.
static bool inOwnSession(const QString &recorded, const ChildRun &run)
{
    // A process leads its session when the session id equals its own process id. With the child in
    // session 700, "812 812" passes, "700 812" does not, and a record without exactly two parts
    // fails too.
    const QStringList ids = recorded.split(u' ');
    return ids.size() == 2 && ids.at(0) == ids.at(1) && !sessionOf(run).isEmpty()
            && ids.at(0) != sessionOf(run);
}

// The message box is compared whole, so a change to the program's wording has to be made here as
// well.
static const QString noSteamBox
        = errorBox(QStringLiteral("Left 4 Dead starts through Steam, which was not found: install "
                                  "the Steam client, then press Launch again."));

// Runs the launcher as a child process and lets stub games and stub Steam clients record how they
// were started. The private slots are the test functions defined here; isWindowsProgram_data()
// adds rows to a test function inherited from the base class.
class LaunchUnixTest : public LaunchTest
{
    Q_OBJECT

protected slots:
    void isWindowsProgram_data();
    void gameStartsWhereWeRun_data();
    void endsWithinTheStartWait_data();
    void launchThroughSteam_data();
    void noSteamClient_data();

private slots:
    void absoluteProgramPath_data();
    void absoluteProgramPath();
    void gameStartsWhereWeRun();
    void gameOutlivesUs();
    void endsWithinTheStartWait();
    void launchThroughSteam();
    void noSteamClient();
};

void LaunchUnixTest::isWindowsProgram_data()
{
    // Creates the columns and the shared rows, so it has to run before the rows below are added.
    LaunchTest::isWindowsProgram_data();
    // The entry "x -> y" makes x a link to y. With y present the link is followed and the program
    // recognised; the next row leaves y out, so the same link leads nowhere and gives false.
    QTest::newRow("a link to a Windows program")
            << QStringList({"y", "x -> y"}) << windowsProgram << true;
    QTest::newRow("a dangling link") << QStringList("x -> y") << windowsProgram << false;
    QTest::newRow("a FIFO") << QStringList("x|") << windowsProgram << false;
}

// The test creates none of these folders: the expected paths follow from the text alone. A ".."
// removes the name before it, so "/mnt/disk/../SteamLibrary" becomes "/mnt/SteamLibrary".
void LaunchUnixTest::absoluteProgramPath_data()
{
    QTest::addColumn<QByteArray>("workingFolder");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("started");
    QTest::newRow("the game in the working folder")
            << QByteArray("/games/l4d") << QByteArray("./left4dead.exe")
            << QByteArray("/games/l4d/left4dead.exe");
    QTest::newRow("a plain name") << QByteArray("/games/l4d") << QByteArray("left4dead.exe")
                                  << QByteArray("/games/l4d/left4dead.exe");
    QTest::newRow("below Steam, its doubled slashes")
            << QByteArray("/elsewhere")
            << QByteArray("/home/p/.steam/steam//steamapps//common//left 4 dead/left4dead.exe")
            << QByteArray("/home/p/.steam/steam/steamapps/common/left 4 dead/left4dead.exe");
    QTest::newRow("a library's \"..\" and \".\"")
            << QByteArray("/elsewhere")
            << QByteArray("/mnt/disk/../SteamLibrary/./steamapps/common/left 4 dead/left4dead.exe")
            << QByteArray("/mnt/SteamLibrary/steamapps/common/left 4 dead/left4dead.exe");
    // At the root a ".." has nothing left to remove and is dropped, so both vanish.
    QTest::newRow("no climbing above the root")
            << QByteArray("/") << QByteArray("../../left4dead.exe") << QByteArray("/left4dead.exe");
    // A lone byte e9 is not valid UTF-8 and would be lost on a trip through QString. This is why
    // folder, program and result are byte arrays.
    QTest::newRow("a working folder that is not UTF-8")
            << QByteArray("/tmp/Spiel-\xe9") << QByteArray("./left4dead.exe")
            << QByteArray("/tmp/Spiel-\xe9/left4dead.exe");
    // Only a part that is exactly "." or ".." is special. "..b", "c." and "..." are ordinary
    // names, and just the doubled slash is reduced.
    QTest::newRow("dots inside names stay")
            << QByteArray("/a/..b/c.") << QByteArray("...//left4dead.exe")
            << QByteArray("/a/..b/c./.../left4dead.exe");
}

void LaunchUnixTest::absoluteProgramPath()
{
    QFETCH(QByteArray, workingFolder);
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, started);
    // The leading "::" is needed: the test slot has the same name and would hide the free
    // function.
    QCOMPARE(::absoluteProgramPath(workingFolder, program), started);
}

void LaunchUnixTest::gameStartsWhereWeRun_data()
{
    QTest::addColumn<bool>("throughSteam");
    QTest::newRow("game in the working folder") << false;
    QTest::newRow("game found through Steam, elsewhere") << true;
}

// The game is started by its absolute path and inherits our working folder
// and environment.
void LaunchUnixTest::gameStartsWhereWeRun()
{
    QFETCH(bool, throughSteam);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    // The stub game writes four lines: its own path, its working folder with links resolved, the
    // probe variable, and session id with process id. The session id is field 6 of /proc/PID/stat;
    // counting by spaces works because the script's name has none. The record is written under
    // another name and then moved, so a waiting reader never sees half of it.
    game.writeGame("#!/bin/sh\n"
                   "record=\"$(dirname \"$0\")/left4dead-arguments.txt\"\n"
                   "printf '%s\\n' \"$0\" \"$(pwd -P)\" \"$LAUNCH_TEST_PROBE\" \\\n"
                   "    \"$(cut -d' ' -f6 /proc/$$/stat) $$\" > \"$record.partial\"\n"
                   "mv \"$record.partial\" \"$record\"\n");
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QString workingFolder = game.path();
    // Makes the game reachable only below the Steam root and starts the launcher in an empty
    // folder, so finding it there and inheriting the working folder can be told apart.
    if (throughSteam) {
        const QString common = home.filePath(QStringLiteral(".steam/steam/steamapps/common"));
        QVERIFY(QDir().mkpath(common));
        QVERIFY(QFile::link(game.path(), common + QStringLiteral("/left 4 dead")));
        workingFolder = elsewhere.path();
    }
    // A game that is no Windows program starts itself, though Steam is there.
    const SteamClients clients;
    const StartWatch clientsWatch(clients.path());
    QProcessEnvironment environment = environmentWithHome(home.path());
    environment.insert(QStringLiteral("LAUNCH_TEST_PROBE"), QStringLiteral("probe value"));
    // The stub clients come first on the PATH and would be the ones found. The rest of PATH stays,
    // because the stub game needs dirname, cut and mv.
    environment.insert(QStringLiteral("PATH"),
                       clients.path() + u':' + environment.value(QStringLiteral("PATH")));

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  workingFolder, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    // The game runs on its own after the launcher has ended, so its record may arrive later than
    // runChild() returns.
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(recorded->size(), 4);
    // Exactly the folder's path and the name: through the Steam root's link,
    // not what it leads to; in the working folder, the kernel's path of it.
    const QString folder = throughSteam
            ? home.path() + QStringLiteral("/.steam/steam/steamapps/common/left 4 dead")
            : QFileInfo(workingFolder).canonicalFilePath();
    QCOMPARE(recorded->at(0), folder + QStringLiteral("/left4dead.exe"));
    // The script's pwd -P resolves links, so it has to be compared with the canonical path, unlike
    // the program's path above.
    QCOMPARE(recorded->at(1), QFileInfo(workingFolder).canonicalFilePath());
    QCOMPARE(recorded->at(2), QStringLiteral("probe value"));
    QVERIFY2(inOwnSession(recorded->at(3), run), qPrintable(recorded->at(3)));
    // Asked only after the game's record is there, when the launcher has already made its choice
    // and ended.
    QVERIFY2(clientsWatch.nothingStarted(), "a Steam client started too");
}

// The game waits until we have ended and our side of any pipe is gone, then
// writes to its standard output and error and leaves a mark; on a pipe whose
// reader has ended, the write kills it or fails, and no mark is left.
void LaunchUnixTest::gameOutlivesUs()
{
    // The script polls every 25 ms and gives up after childRunBound in total: a bound of 10000 ms
    // would allow 400 tries. The limit keeps a failed test from leaving the script running for
    // good. env runs printf as a program of its own, so when a broken pipe kills it the script
    // sees the failure and exits before leaving its mark.
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    // The mark comes after our end, which is at most a child's run away.
    game.writeGame("#!/bin/sh\n"
                   "here=\"$(dirname \"$0\")\"\n"
                   "tries=0\n"
                   "while [ ! -e \"$here/launcher-ended\" ]; do\n"
                   "    tries=$((tries + 1))\n"
                   "    [ $tries -le "
                   + QByteArray::number(childRunBound.ms() / 25)
                   + " ] || exit 1\n"
                     "    sleep 0.025\n"
                     "done\n"
                     "env printf 'to standard output\\n' || exit 1\n"
                     "env printf 'to standard error\\n' >&2 || exit 1\n"
                     ": > \"$here/outlived\"\n");
    const ChildRun run
            = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"), game.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    // This file releases the waiting script. It may be created only after runChild() has returned,
    // since the writes have to happen when the launcher is gone.
    QVERIFY(QFile(game.path() + QStringLiteral("/launcher-ended")).open(QIODevice::WriteOnly));
    QVERIFY(waitUntil(recordBound, [&] {
        return QFileInfo::exists(game.path() + QStringLiteral("/outlived"));
    }));
}

void LaunchUnixTest::endsWithinTheStartWait_data()
{
    QTest::addColumn<QString>("game");
    QTest::newRow("a game that starts at once") << "starts";
    QTest::newRow("a game folder found through Steam that lacks left4dead.exe") << "missing";
    QTest::newRow("a left4dead.exe that is no program: no run bit") << "no run bit";
}

// The program waits up to a second for the game's start, then ends. Whether
// the start succeeds at once or fails at once, the press ends the program
// long before that second is out, with no message; the time is measured
// from the press to the exit inside the child, apart from what its start and
// end cost on a loaded machine.
void LaunchUnixTest::endsWithinTheStartWait()
{
    QFETCH(QString, game);
    GameFolder folder;
    folder.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    QTemporaryDir home;
    QString workingFolder = folder.path();
    // The folder is found through its link below the Steam root, but the program in it is gone, so
    // the start itself fails. The launcher runs from HOME because the game folder must not be the
    // working folder here.
    if (game == u"missing") {
        const QString common = home.filePath(QStringLiteral(".steam/steam/steamapps/common"));
        QVERIFY(QDir().mkpath(common));
        QVERIFY(QFile::link(folder.path(), common + QStringLiteral("/left 4 dead")));
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/left4dead.exe")));
        workingFolder = home.path();
    } else if (game == u"no run bit") {
        // The file keeps its contents and stays readable but loses its run bit, so it is found as
        // usual and the system refuses to start it.
        const QString program = folder.path() + QStringLiteral("/left4dead.exe");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
    }

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  workingFolder, environmentWithHome(home.path()));
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    // The child prints "open" when the window is still there after the press. Its absence shows
    // that the press itself ended the program.
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const qint64 pressToExit = launchToExitMs(run);
    // A negative value means that no time could be read from the child's output. It has to be
    // ruled out first, as it would pass the upper bound below.
    QVERIFY2(pressToExit >= 0, qPrintable(run.lines.join(u'\n')));
    noteTime(startWait, pressToExit);
    QVERIFY2(pressToExit < startWait.ms(), qPrintable(QString::number(pressToExit)));
    // Only this row has a game that can run; in the other two there is no record to wait for.
    if (game == u"starts")
        QVERIFY2(folder.waitForRecord(), "the game did not start");
}

// Each row says where the game is found, which clients are on the PATH and which command must
// result. The first item of "call" is the stub's name, the rest its arguments, ending in those for
// the game.
void LaunchUnixTest::launchThroughSteam_data()
{
    // "root N", "library of root N" or "working folder" (", HOME unset")
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("onPath"); // the stub clients
    QTest::addColumn<QStringList>("before"); // PATH entries ahead: "folder" or "no run bit"
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("call"); // the stub that ran, then what it received

    const QStringList all = {"steam", "flatpak", "snap"};
    const QStringList native = {"steam", "-applaunch", "500"};
    const QStringList flatpak = {"flatpak", "run", "com.valvesoftware.Steam", "-applaunch", "500"};
    const QStringList snap = {"snap", "run", "steam", "-applaunch", "500"};
    // The mode text leads to the game's own words: "Advanced" becomes "hard", "Cooperative"
    // becomes "coop" and Lone Pier starts on mymap01. The Versus mode below names no difficulty
    // and gets "normal"; its chapter 2 gives hr_lighthouse, and "Random" adds no survivor.
    const QString zoey = QStringLiteral("Cooperative/Lone Pier|Advanced|Zoey");
    const QStringList zoeyTail = expectedGameArguments("hard", "coop", "mymap01", "Survivor Zoey");
    const QString random = QStringLiteral("Versus/Harbor Run/Chapter 2: The Lighthouse|Random");
    const QStringList randomTail = expectedGameArguments("normal", "versus", "hr_lighthouse");

    // The position is the root's index in steamRootCandidates(): 0 to 2 belong to the native
    // client, 3 and 4 to Flatpak, 5 to Snap. Both lists must keep the same order and length.
    const QList<QStringList> clientOfRoot = {native, native, native, flatpak, flatpak, snap};
    for (int root = 0; root < clientOfRoot.size(); ++root) {
        QTest::addRow("root %d", root) << QStringLiteral("root %1").arg(root) << all
                                       << QStringList() << zoey << clientOfRoot.at(root) + zoeyTail;
        // A library belongs to the client of the root that lists it. Its own path is a plain
        // temporary folder and gives no hint of the client.
        QTest::addRow("library of root %d", root)
                << QStringLiteral("library of root %1").arg(root) << all << QStringList() << random
                << clientOfRoot.at(root) + randomTail;
    }
    // A game in the working folder points to no client, so with all three present the native one
    // is taken.
    QTest::newRow("working folder")
            << "working folder" << all << QStringList() << random << native + randomTail;
    QTest::newRow("working folder, HOME unset") << "working folder, HOME unset" << all
                                                << QStringList() << random << native + randomTail;
    // Flatpak is preferred to Snap. The order in the list does not decide it, as one folder on the
    // PATH holds all the stubs.
    QTest::newRow("working folder, no native client")
            << "working folder" << QStringList({"snap", "flatpak"}) << QStringList() << random
            << flatpak + randomTail;
    // The root only states a preference: when its own client is not on the PATH, another one that
    // is there gets the game. The next row shows the same from a native root to Snap.
    QTest::newRow("Flatpak root, only the native client")
            << "root 3" << QStringList("steam") << QStringList() << zoey << native + zoeyTail;
    QTest::newRow("native root, only Snap")
            << "root 0" << QStringList("snap") << QStringList() << zoey << snap + zoeyTail;
    QTest::newRow("a steam folder and a steam without its run bit passed over")
            << "root 0" << QStringList("flatpak") << QStringList({"folder", "no run bit"}) << zoey
            << flatpak + zoeyTail;
}

// The game is a Windows program in a game folder found below a Steam root,
// in a library that root lists, or in the working folder; the stub client
// that receives it records what it got and its session.
void LaunchUnixTest::launchThroughSteam()
{
    QFETCH(QString, place);
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, before);
    QFETCH(QString, mode);
    QFETCH(QStringList, call);

    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame(windowsProgram);
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QTemporaryDir library;
    QString workingFolder = elsewhere.path();
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    // Takes the last word as the number: "library of root 4" gives 4. For "working folder" the
    // word is no number and toInt() gives 0, which only keeps the index valid, as that root's path
    // is then not used.
    const int root = place.section(u' ', -1).toInt();
    QString steamFolder = roots.at(root).path;
    const bool inWorkingFolder = place.startsWith(u"working folder");
    if (inWorkingFolder) {
        workingFolder = game.path();
    } else if (place.startsWith(u"library")) {
        QVERIFY(QDir().mkpath(steamFolder + QStringLiteral("/steamapps")));
        QFile list(steamFolder + QStringLiteral("/steamapps/libraryfolders.vdf"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Writes the list in its nested form, where each numbered entry is a block with a "path".
        // From here on steamFolder means the library, so the game is linked there and not in the
        // root.
        list.write("\"libraryfolders\" { \"1\" { \"path\" \"" + library.path().toUtf8() + "\" } }");
        steamFolder = library.path();
    }
    if (!inWorkingFolder) {
        const QString common = steamFolder + QStringLiteral("/steamapps/common");
        QVERIFY(QDir().mkpath(common));
        QVERIFY(QFile::link(game.path(), common + QStringLiteral("/left 4 dead")));
    }

    const SteamClients clients(onPath);
    // Held until the end of the test, so these folders still exist while the launcher searches the
    // PATH.
    std::vector<std::unique_ptr<QTemporaryDir>> passedOver;
    std::vector<std::unique_ptr<StartWatch>> passedOverWatches;
    QStringList path;
    for (const QString &entry : before) {
        passedOver.push_back(std::make_unique<QTemporaryDir>());
        const QString steam = passedOver.back()->filePath(QStringLiteral("steam"));
        // Run bits on a folder mean that it may be entered. With them set, a check of permissions
        // alone would take this folder for a program.
        if (entry == u"folder") {
            QVERIFY(QDir().mkdir(steam));
            QVERIFY(QFile::setPermissions(steam,
                                          QFile::permissions(steam) | QFile::ExeOwner
                                                  | QFile::ExeGroup | QFile::ExeOther));
        } else {
            // The script is created without a run bit. Should it be run all the same, it leaves a
            // record file that the watch on its folder notices.
            QFile script(steam);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n: > \"$(dirname \"$0\")/left4dead-arguments.txt\"\n");
        }
        passedOverWatches.push_back(std::make_unique<StartWatch>(passedOver.back()->path()));
        path << passedOver.back()->path();
    }
    path << clients.path();
    QProcessEnvironment environment
            = environmentWithHome(place.endsWith(u"HOME unset") ? QString() : home.path());
    // Replaces the PATH instead of extending it, so that a real Steam client on the machine cannot
    // be started. The passed-over folders stand ahead of the stubs and are met first.
    environment.insert(QStringLiteral("PATH"), path.join(u':'));

    const ChildRun run = runChild(mode, workingFolder, environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList());
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> recorded = clients.waitForRecord();
    QVERIFY2(recorded, "no Steam client started");
    QCOMPARE(recorded->size(), call.size() + 1);
    QCOMPARE(recorded->at(0), call.first());
    QCOMPARE(recorded->mid(2), call.mid(1));
    QVERIFY2(inOwnSession(recorded->at(1), run), qPrintable(recorded->at(1)));
    for (const auto &watch : passedOverWatches)
        QVERIFY2(watch->nothingStarted(), "a passed-over steam was started");
}

void LaunchUnixTest::noSteamClient_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for a folder holding a steam folder
    QTest::newRow("no client on the PATH") << QStringLiteral("@");
    // An empty PATH and an unset one are different cases: QString("") is empty but not null, while
    // QString() is null. The test tells them apart with isNull().
    QTest::newRow("PATH empty") << QString("");
    QTest::newRow("PATH unset") << QString();
}

void LaunchUnixTest::noSteamClient()
{
    QFETCH(QString, path);
    // An unset PATH searches the system's default one, where a real client
    // would be started.
    const QStringList defaultPath = {"/bin", "/usr/bin"};
    // Only the row with PATH unset looks at the system's folders, and only that row is skipped.
    // The other rows set the PATH themselves and run on every machine.
    for (const char *client : {"steam", "flatpak", "snap"}) {
        if (path.isNull()
            && !QStandardPaths::findExecutable(QString::fromLatin1(client), defaultPath).isEmpty())
            QSKIP("a Steam client is installed on this system");
    }
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    game.writeGame(windowsProgram);
    QTemporaryDir home;
    QTemporaryDir folders;
    // The sole thing called steam on the "@" path is a folder, so a search that took it for a
    // program would not show the message expected here.
    QVERIFY(QDir(folders.path()).mkdir(QStringLiteral("steam")));
    QProcessEnvironment environment = environmentWithHome(home.path());
    if (path.isNull())
        environment.remove(QStringLiteral("PATH"));
    else
        environment.insert(QStringLiteral("PATH"), QString(path).replace(u'@', folders.path()));

    const ChildRun run = runChild(QStringLiteral("Cooperative/Lone Pier|Normal|Random"),
                                  game.path(), environment);
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(boxes(run), QStringList(noSteamBox));
    // Without a client the press must not end the program: the box is shown, the press returns and
    // the window stays, so that the player can install the client and press again.
    QVERIFY2(run.lines.contains(QStringLiteral("open")), "the window was gone after the box");
}

QUORVANE_PLATFORM_TESTS(LaunchUnixTest);
#include "tst_launch_unix.moc"
