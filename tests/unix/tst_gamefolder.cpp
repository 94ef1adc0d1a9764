// SPDX-License-Identifier: MIT
#include "testsupport.h"
#include "widget.h"

#include "game/gamefolder.h"
#include "game/steamlibraries.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// The error box as the child process reports it.
static const QString notFoundBox = errorBox(QStringLiteral("Left 4 Dead not found!"));

static void makeGameBelow(const QString &steamRoot)
{
    QVERIFY(QDir().mkpath(steamRoot + QStringLiteral("/steamapps/common/left 4 dead")));
}

// Each step of a search as "place path: finding", with the library count of
// a list and a "(lists the game)" mark on a library whose apps hold it.
static QStringList trace(const GameSearch &search)
{
    static const char *const places[] = {"working folder", "registry", "root", "list", "library"};
    static const char *const findings[] = {"found",
                                           "no game",
                                           "not a folder",
                                           "same folder",
                                           "no path",
                                           "%1 libraries",
                                           "broken after %1 libraries",
                                           "missing",
                                           "not a file",
                                           "too large",
                                           "unreadable",
                                           "relative",
                                           "control character"};
    QStringList lines;
    for (const GameSearchStep &step : search.steps) {
        QString finding = QString::fromLatin1(findings[int(step.finding)]);
        if (finding.contains(u"%1"))
            finding = finding.arg(step.libraries);
        lines << QStringLiteral("%1 %2%3: %4")
                         .arg(QLatin1String(places[int(step.place)]), step.path,
                              step.listsGame ? QStringLiteral(" (lists the game)") : QString(),
                              finding);
    }
    return lines;
}

static QString game()
{
    return QStringLiteral("/steamapps/common/left 4 dead");
}

static bool sameFolder(const QString &a, const QString &b)
{
    return QFileInfo(a).isDir()
            && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

class GameFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void steamPathKey_data();
    void steamPathKey();
    void workingFolderFirst_data();
    void workingFolderFirst();
    void eachSteamRootInOrder_data();
    void eachSteamRootInOrder();
    void steamRootsThatAreNotFolders_data();
    void steamRootsThatAreNotFolders();
    void linkedRootsLookedAtOnce();
    void libraries_data();
    void libraries();
    void foundInTheWorkingFolderReadsNothingElse();
    void foundBelowTheRootReadsNoLibraryList();
    void notFound_data();
    void notFound();
    void notFoundShowsTheBoxAndEndsWithZero_data();
    void notFoundShowsTheBoxAndEndsWithZero();
    void foundThroughSteamStartsTheWindow();
};

void GameFolderTest::steamPathKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("the key itself")
            << QStringList({"Language", "SteamExe", "SteamPath"}) << "SteamPath";
    QTest::newRow("a subkey sorts first")
            << QStringList({"A/SteamPath", "SteamPath"}) << "A/SteamPath";
    QTest::newRow("longer name loses") << QStringList({"SteamPath", "SteamPathOld"}) << "SteamPath";
    QTest::newRow("contained anywhere") << QStringList({"OldSteamPathX"}) << "OldSteamPathX";
    QTest::newRow("case differs") << QStringList({"steampath", "STEAMPATH", "Steampath"})
                                  << QString();
    QTest::newRow("unsorted input")
            << QStringList({"SteamPathOld", "SteamPath", "B/SteamPath"}) << "B/SteamPath";
    QTest::newRow("digits before capitals")
            << QStringList({"SteamPath", "9/SteamPath"}) << "9/SteamPath";
    QTest::newRow("capitals before lower case")
            << QStringList({"a/SteamPath", "Z/SteamPath"}) << "Z/SteamPath";
}

void GameFolderTest::steamPathKey()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, chosen);
    QCOMPARE(chooseSteamPathKey(keys), chosen);
}

void GameFolderTest::workingFolderFirst_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

void GameFolderTest::workingFolderFirst()
{
    QFETCH(bool, asFolder);
    QTemporaryDir work;
    QTemporaryDir home;
    // A Steam installation exists too; the working folder still wins.
    makeGameBelow(home.filePath(QStringLiteral(".steam/steam")));
    if (asFolder)
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("left4dead.exe")));
    else
        QVERIFY(QFile(work.filePath(QStringLiteral("left4dead.exe"))).open(QIODevice::WriteOnly));
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());
    QCOMPARE(findGameFolder(), std::optional<QString>(QStringLiteral(".")));
}

void GameFolderTest::eachSteamRootInOrder_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("earlierExist");
    const QList<SteamRoot> roots = steamRootCandidates(QStringLiteral("~"));
    QCOMPARE(roots.size(), 6);
    for (int i = 0; i < roots.size(); ++i) {
        QTest::addRow("%s", qPrintable(roots.at(i).path)) << i << false;
        if (i > 0)
            QTest::addRow("%s after roots without the game", qPrintable(roots.at(i).path))
                    << i << true;
    }
}

void GameFolderTest::eachSteamRootInOrder()
{
    QFETCH(int, first);
    QFETCH(bool, earlierExist);
    QTemporaryDir home;
    QTemporaryDir work;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    QCOMPARE(roots.first().path, home.path() + QStringLiteral("/.steam/steam"));
    QCOMPARE(roots.last().path,
             home.path() + QStringLiteral("/snap/steam/common/.local/share/Steam"));
    const QList<SteamClient> clients
            = {SteamClient::Native,  SteamClient::Native,  SteamClient::Native,
               SteamClient::Flatpak, SteamClient::Flatpak, SteamClient::Snap};
    QStringList expected;
    // The earlier roots are missing, or Steam folders without the game; this
    // root and every later one hold the game.
    for (int i = 0; i < first; ++i) {
        QCOMPARE(roots.at(i).client, clients.at(i));
        if (earlierExist) {
            QVERIFY(QDir().mkpath(roots.at(i).path + QStringLiteral("/steamapps/common")));
            expected << "root " + roots.at(i).path + ": no game"
                     << "list " + roots.at(i).path + "/steamapps/libraryfolders.vdf: missing"
                     << "list " + roots.at(i).path + "/config/libraryfolders.vdf: missing";
        } else {
            expected << "root " + roots.at(i).path + ": not a folder";
        }
    }
    expected << "root " + roots.at(first).path + ": found";
    for (int i = first; i < roots.size(); ++i)
        makeGameBelow(roots.at(i).path);
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    const GameSearch search = searchGameFolder();
    QCOMPARE(trace(search), QStringList("working folder .: no game") + expected);
    QVERIFY(search.gameFolder);
    QCOMPARE(*search.gameFolder,
             roots.at(first).path + QStringLiteral("//steamapps//common//left 4 dead"));
    QVERIFY(sameFolder(*search.gameFolder,
                       roots.at(first).path + QStringLiteral("/steamapps/common/left 4 dead")));
    QCOMPARE(search.client, std::optional<SteamClient>(clients.at(first)));
    QCOMPARE(findGameFolder(), search.gameFolder);
}

void GameFolderTest::steamRootsThatAreNotFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("link loop") << QStringLiteral("loop");
}

void GameFolderTest::steamRootsThatAreNotFolders()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    QTemporaryDir work;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam"))));
    const QString first = roots.at(0).path;
    if (kind == u"dangling")
        QVERIFY(QFile::link(home.filePath(QStringLiteral("gone")), first));
    else if (kind == u"file")
        QVERIFY(QFile(first).open(QIODevice::WriteOnly));
    else
        QCOMPARE(::symlink(qPrintable(first), qPrintable(first)), 0);
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    QCOMPARE(findGameFolder(), std::nullopt);
    makeGameBelow(roots.at(2).path);
    const GameSearch search = searchGameFolder();
    QCOMPARE(trace(search).mid(0, 4),
             QStringList({"working folder .: no game", "root " + first + ": not a folder",
                          "root " + roots.at(1).path + ": not a folder",
                          "root " + roots.at(2).path + ": found"}));
}

// A Steam root whose ~/.steam links lead to the same folder is looked below once.
void GameFolderTest::linkedRootsLookedAtOnce()
{
    QTemporaryDir home;
    QTemporaryDir work;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    QVERIFY(QDir().mkpath(roots.at(2).path + QStringLiteral("/steamapps")));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam"))));
    QVERIFY(QFile::link(roots.at(2).path, roots.at(0).path));
    QVERIFY(QFile::link(roots.at(2).path, roots.at(1).path));
    makeGameBelow(roots.at(5).path);
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    const GameSearch search = searchGameFolder();
    const QString list = roots.at(0).path + QStringLiteral("/%1/libraryfolders.vdf");
    QCOMPARE(trace(search),
             QStringList({"working folder .: no game", "root " + roots.at(0).path + ": no game",
                          "list " + list.arg("steamapps") + ": missing",
                          "list " + list.arg("config") + ": missing",
                          "root " + roots.at(1).path + ": same folder",
                          "root " + roots.at(2).path + ": same folder",
                          "root " + roots.at(3).path + ": not a folder",
                          "root " + roots.at(4).path + ": not a folder",
                          "root " + roots.at(5).path + ": found"}));
    QCOMPARE(search.client, std::optional<SteamClient>(SteamClient::Snap));
}

void GameFolderTest::libraries_data()
{
    // steamapps/libraryfolders.vdf; "|" a FIFO, "/" a folder, "100 MB" a
    // file of that many zero bytes
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("configList"); // config/libraryfolders.vdf
    QTest::addColumn<QStringList>("libraries"); // entries made in the libraries' folder
    QTest::addColumn<QStringList>("expected"); // the trace after the root's own step
    QTest::addColumn<QString>("found"); // the library that holds the game, if any

    // "@" stands for the libraries' folder, "~" for the Steam root; a game
    // folder is "NAME/steamapps/common/left 4 dead/".
    const QString list = QStringLiteral("list ~/steamapps/libraryfolders.vdf: ");
    const QString noConfig = QStringLiteral("list ~/config/libraryfolders.vdf: missing");
    const QString game = QStringLiteral("/steamapps/common/left 4 dead/");
    const QByteArray current = "\"libraryfolders\"\n"
                               "{\n"
                               "\t\"0\"\n"
                               "\t{\n"
                               "\t\t\"path\"\t\t\"@/a\"\n"
                               "\t\t\"label\"\t\t\"\"\n"
                               "\t\t\"apps\"\n"
                               "\t\t{\n"
                               "\t\t\t\"228980\"\t\t\"1234\"\n"
                               "\t\t}\n"
                               "\t}\n"
                               "\t\"1\"\n"
                               "\t{\n"
                               "\t\t\"path\"\t\t\"@/b\"\n"
                               "\t\t\"apps\"\n"
                               "\t\t{\n"
                               "\t\t\t\"500\"\t\t\"7516392834\"\n"
                               "\t\t}\n"
                               "\t}\n"
                               "}\n";
    const QByteArray noApps = QByteArray(current).replace("\"500\"", "\"10\"");

    QTest::newRow("the game in the second library")
            << noApps << QByteArray() << QStringList({"a/", "b" + game})
            << QStringList({list + "2 libraries", noConfig, "library @/a: no game",
                            "library @/b: found"})
            << "b";
    QTest::newRow("the library whose apps list the game first")
            << current << QByteArray() << QStringList({"a" + game, "b" + game})
            << QStringList({list + "2 libraries", noConfig, "library @/b (lists the game): found"})
            << "b";
    QTest::newRow("the listing library without the game, then the rest")
            << current << QByteArray() << QStringList({"a" + game, "b/"})
            << QStringList({list + "2 libraries", noConfig, "library @/b (lists the game): no game",
                            "library @/a: found"})
            << "a";
    QTest::newRow("missing, a file, a dangling link")
            << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"@/gone\" } \"1\" { \"path\" "
                          "\"@/file\" } \"2\" { \"path\" \"@/dangling\" } \"3\" { \"path\" "
                          "\"@/d\" } }")
            << QByteArray() << QStringList({"file", "dangling -> nowhere", "d" + game})
            << QStringList({list + "4 libraries", noConfig, "library @/gone: no game",
                            "library @/file: no game", "library @/dangling: no game",
                            "library @/d: found"})
            << "d";
    QTest::newRow("the older layout")
            << QByteArray("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1234567890\"\n"
                          "\t\"ContentStatsID\"\t\t\"-4242\"\n\t\"1\"\t\t\"@/a\"\n"
                          "\t\"2\"\t\t\"@/b\"\n}\n")
            << QByteArray() << QStringList({"a/", "b" + game})
            << QStringList({list + "2 libraries", noConfig, "library @/a: no game",
                            "library @/b: found"})
            << "b";
    QTest::newRow("other letter case, unquoted tokens, comments, CR LF")
            << QByteArray("// written by hand\r\nLIBRARYFOLDERS\r\n{\r\n\t0 // the first\r\n"
                          "\t{\r\n\t\tPath @/b\r\n\t\tAPPS { 500 1 }\r\n\t}\r\n}\r\n")
            << QByteArray() << QStringList("b" + game)
            << QStringList({list + "1 libraries", noConfig, "library @/b (lists the game): found"})
            << "b";
    QTest::newRow("a byte-order mark")
            << QByteArray("\xef\xbb\xbf\"libraryfolders\" { \"1\" \"@/b\" }") << QByteArray()
            << QStringList("b" + game)
            << QStringList({list + "1 libraries", noConfig, "library @/b: found"}) << "b";
    QTest::newRow("only in config")
            << QByteArray() << QByteArray("\"libraryfolders\" { \"1\" \"@/b\" }")
            << QStringList("b" + game)
            << QStringList({list + "missing", "list ~/config/libraryfolders.vdf: 1 libraries",
                            "library @/b: found"})
            << "b";
    QTest::newRow("both lists, one library in each")
            << QByteArray("\"libraryfolders\" { \"1\" \"@/a\" }")
            << QByteArray("\"libraryfolders\" { \"1\" \"@/a\" \"2\" \"@/b\" }")
            << QStringList({"a/", "b" + game})
            << QStringList({list + "1 libraries", "list ~/config/libraryfolders.vdf: 2 libraries",
                            "library @/a: no game", "library @/a: same folder",
                            "library @/b: found"})
            << "b";
    QTest::newRow("the root itself, a relative path, a control character, the list itself")
            << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"~\" } \"1\" \"relative/lib\" "
                          "\"2\" \"@/b\x01x\" \"3\" \"~/steamapps/libraryfolders.vdf\" \"4\" \"\" "
                          "}")
            << QByteArray() << QStringList({"b" + game, "b\x01x" + game})
            << QStringList({list + "5 libraries", noConfig, "library ~: same folder",
                            "library relative/lib: relative", "library @/b\x01x: control character",
                            "library ~/steamapps/libraryfolders.vdf: no game",
                            "library : relative"})
            << QString();
    QTest::newRow("a Windows path")
            << QByteArray("\"libraryfolders\" { \"1\" \"D:\\\\Games\\\\SteamLibrary\" }")
            << QByteArray() << QStringList()
            << QStringList({list + "1 libraries", noConfig,
                            "library D:\\Games\\SteamLibrary: relative"})
            << QString();

    // Faults: what was read before them is kept, and nothing more.
    QTest::newRow("cut inside a quoted path")
            << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"@/a\" } \"1\" { \"path\" "
                          "\"@/b")
            << QByteArray() << QStringList({"a/", "b" + game})
            << QStringList({list + "broken after 1 libraries", noConfig, "library @/a: no game"})
            << QString();
    QTest::newRow("cut inside an unquoted path")
            << QByteArray("libraryfolders { 0 { path @/b") << QByteArray()
            << QStringList("b" + game) << QStringList({list + "broken after 0 libraries", noConfig})
            << QString();
    QTest::newRow("a stray brace")
            << QByteArray("\"libraryfolders\" { \"1\" \"@/a\" } } \"x\" { \"1\" \"@/b\" }")
            << QByteArray() << QStringList({"a/", "b" + game})
            << QStringList({list + "broken after 1 libraries", noConfig, "library @/a: no game"})
            << QString();
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\xff\xfe}{\"\x01",
                                          16)
                            << QByteArray() << QStringList()
                            << QStringList({list + "broken after 0 libraries", noConfig})
                            << QString();
    QTest::newRow("empty") << QByteArray("") << QByteArray() << QStringList()
                           << QStringList({list + "0 libraries", noConfig}) << QString();
    QByteArray deep = "\"libraryfolders\" { \"0\" { \"path\" \"@/a\" } \"1\" ";
    for (int i = 0; i < 100000; ++i)
        deep += "{ \"x\" ";
    QTest::newRow("nested 100,000 levels deep")
            << deep << QByteArray() << QStringList("a/")
            << QStringList({list + "broken after 1 libraries", noConfig, "library @/a: no game"})
            << QString();
    // Exactly the limit is read; one byte more is not.
    const QByteArray small = "\"libraryfolders\" { \"1\" \"/nowhere\" }";
    QTest::newRow("as large as the limit")
            << QByteArray(libraryListSizeLimit - small.size(), ' ') + small << QByteArray()
            << QStringList()
            << QStringList({list + "1 libraries", noConfig, "library /nowhere: no game"})
            << QString();
    QTest::newRow("a byte larger than the limit")
            << QByteArray(libraryListSizeLimit + 1 - small.size(), ' ') + small << QByteArray()
            << QStringList() << QStringList({list + "too large", noConfig}) << QString();
    QTest::newRow("100 MB") << QByteArray("100 MB") << QByteArray() << QStringList()
                            << QStringList({list + "too large", noConfig}) << QString();
    QTest::newRow("a FIFO") << QByteArray("|") << QByteArray() << QStringList()
                            << QStringList({list + "not a file", noConfig}) << QString();
    QTest::newRow("a folder") << QByteArray("/") << QByteArray() << QStringList()
                              << QStringList({list + "not a file", noConfig}) << QString();
}

void GameFolderTest::libraries()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, configList);
    QFETCH(QStringList, libraries);
    QFETCH(QStringList, expected);
    QFETCH(QString, found);

    QTemporaryDir home;
    QTemporaryDir work;
    QTemporaryDir folder;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    const QString root = roots.at(2).path;
    QVERIFY(QDir().mkpath(root + QStringLiteral("/steamapps/common")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/config")));
    const Entries entries(folder.path(), libraries);
    const auto placed
            = [&](QString text) { return text.replace(u'@', folder.path()).replace(u'~', root); };
    const auto write = [&](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        const QByteArray text = placed(QString::fromLatin1(bytes)).toLatin1();
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    };
    std::unique_ptr<FifoWatch> fifo;
    const QString listPath = root + QStringLiteral("/steamapps/libraryfolders.vdf");
    if (list == "|")
        fifo = std::make_unique<FifoWatch>(listPath);
    else if (list == "/")
        QVERIFY(QDir().mkdir(listPath));
    else if (list == "100 MB")
        QVERIFY(QFile(listPath).open(QIODevice::WriteOnly) && QFile(listPath).resize(100 << 20));
    else if (!list.isNull())
        write(listPath, list);
    if (!configList.isNull())
        write(root + QStringLiteral("/config/libraryfolders.vdf"), configList);
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    const GameSearch search = searchGameFolder();
    QStringList whole
            = {"working folder .: no game", "root " + roots.at(0).path + ": not a folder",
               "root " + roots.at(1).path + ": not a folder", "root " + root + ": no game"};
    for (const QString &line : expected)
        whole << placed(line);
    if (found.isEmpty()) {
        for (int i = 3; i < roots.size(); ++i)
            whole << "root " + roots.at(i).path + ": not a folder";
    }
    QCOMPARE(trace(search), whole);
    if (found.isEmpty()) {
        QCOMPARE(search.gameFolder, std::nullopt);
    } else {
        QVERIFY(search.gameFolder);
        QVERIFY(sameFolder(*search.gameFolder, folder.filePath(found + game())));
        QCOMPARE(search.client, std::optional<SteamClient>(SteamClient::Native));
    }
    if (fifo)
        QCOMPARE(fifo->readersReleased(), 0);
}

void GameFolderTest::foundInTheWorkingFolderReadsNothingElse()
{
    QTemporaryDir home;
    const GameFolder work;
    makeGameBelow(home.filePath(QStringLiteral(".steam/steam")));
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());
    const GameSearch search = searchGameFolder();
    QCOMPARE(trace(search), QStringList("working folder .: found"));
    QCOMPARE(search.client, std::nullopt);
}

void GameFolderTest::foundBelowTheRootReadsNoLibraryList()
{
    QTemporaryDir home;
    QTemporaryDir work;
    const QString root = home.filePath(QStringLiteral(".steam/steam"));
    makeGameBelow(root);
    const FifoWatch list(root + QStringLiteral("/steamapps/libraryfolders.vdf"));
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());
    const GameSearch search = searchGameFolder();
    QCOMPARE(trace(search), QStringList({"working folder .: no game", "root " + root + ": found"}));
    QCOMPARE(list.readersReleased(), 0);
}

void GameFolderTest::notFound_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no steam") << QStringLiteral("no steam");
    QTest::newRow("steam without the game") << QStringLiteral("steam only");
    QTest::newRow("HOME unset") << QStringLiteral("home unset");
    QTest::newRow("HOME missing") << QStringLiteral("home missing");
    QTest::newRow("working folder removed") << QStringLiteral("cwd removed");
}

void GameFolderTest::notFound()
{
    QFETCH(QString, situation);
    QTemporaryDir home;
    auto work = std::make_unique<QTemporaryDir>();
    if (situation == u"steam only")
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam/steam/steamapps/common"))));
    QByteArray homePath = home.path().toLocal8Bit();
    if (situation == u"home unset")
        homePath = QByteArray();
    else if (situation == u"home missing")
        homePath += "/missing";
    const Home homeSet(homePath);
    const WorkingFolder here(work->path());
    if (situation == u"cwd removed")
        work.reset();
    QCOMPARE(findGameFolder(), std::nullopt);
}

void GameFolderTest::notFoundShowsTheBoxAndEndsWithZero_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no steam") << QStringLiteral("no steam");
    QTest::newRow("steam folder without the game") << QStringLiteral("steam only");
    QTest::newRow("a broken library list") << QStringLiteral("broken list");
}

void GameFolderTest::notFoundShowsTheBoxAndEndsWithZero()
{
    QFETCH(QString, situation);
    QTemporaryDir home;
    QTemporaryDir work;
    QTemporaryDir library;
    const QString steamapps = home.filePath(QStringLiteral(".local/share/Steam/steamapps"));
    if (situation != u"no steam")
        QVERIFY(QDir().mkpath(steamapps));
    if (situation == u"broken list") {
        // The library holds the game, but the list is cut inside its path.
        makeGameBelow(library.path());
        QFile list(steamapps + QStringLiteral("/libraryfolders.vdf"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("\"libraryfolders\" { \"1\" { \"path\" \"" + library.path().toUtf8());
    }
    const ChildRun run
            = runChild(QStringLiteral("start"), work.path(), environmentWithHome(home.path()));
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    // The box, then the end: the constructor never returned, no window was shown.
    QCOMPARE(run.lines, QStringList(notFoundBox));
}

void GameFolderTest::foundThroughSteamStartsTheWindow()
{
    QTemporaryDir home;
    QTemporaryDir work;
    const QString game = home.filePath(QStringLiteral(".steam/root/steamapps/common/left 4 dead"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/left4dead/maps")));
    QFile launcher(game + QStringLiteral("/left4dead/maps/a.launcher"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("A\ncooperative\n\n\n\nT\nm\n");
    launcher.close();
    const ChildRun run
            = runChild(QStringLiteral("start"), work.path(), environmentWithHome(home.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
}

QUORVANE_TEST_MAIN(GameFolderTest, nullptr)
#include "tst_gamefolder.moc"
