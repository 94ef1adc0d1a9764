/*
 * Checks the choice of the Steam key, the search for the game folder and what the program does
 * with its outcome. Most tests build throwaway home and working folders, switch the process to
 * them through Home and WorkingFolder, and then call the search functions directly. HOME and the
 * working folder belong to the whole process, so both are held by scoped objects. The two tests
 * that start the program itself do it in a child process and compare its exit code and the lines
 * it reports.
 */
#include "testsupport.h"
#include "widget.h"

#include "game/gamefolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// The error box as the child process reports it.
static const QString notFoundBox = errorBox(QStringLiteral("Left 4 Dead not found!"));

// Points HOME at a folder for the life of the object.
class Home
{
public:
    // A null path removes HOME from the environment, while an empty but non-null one sets it to an
    // empty value. The old state is read in the initialisers, before the body changes anything.
    explicit Home(const QByteArray &path)
        : previous(qgetenv("HOME"))
        , wasSet(qEnvironmentVariableIsSet("HOME"))
    {
        if (path.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", path);
    }
    ~Home()
    {
        if (wasSet)
            qputenv("HOME", previous);
        else
            qunsetenv("HOME");
    }

private:
    QByteArray previous;
    // Tells an unset HOME from an empty one, which qgetenv alone cannot, so that the destructor
    // restores exactly what was there.
    bool wasSet;
};

// Creates the parent folders as needed and also succeeds where the folder exists already. A failed
// check returns from this helper only; the calling test runs on, marked as failed.
static void makeGameBelow(const QString &steamRoot)
{
    QVERIFY(QDir().mkpath(steamRoot + QStringLiteral("/steamapps/common/left 4 dead")));
}

// Canonical paths drop doubled slashes and resolve links, so differently written paths can match.
// The isDir check is needed because a missing path has an empty canonical form, and two missing
// folders would otherwise compare equal.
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
    void notFound_data();
    void notFound();
    void notFoundShowsTheBoxAndEndsWithZero_data();
    void notFoundShowsTheBoxAndEndsWithZero();
    void foundThroughSteamStartsTheWindow();
};

void GameFolderTest::steamPathKey_data()
{
    // The rows together fix one rule: of the keys that contain "SteamPath" in exactly this case,
    // the first in character code order wins, whatever the input order. From SteamPathOld,
    // SteamPath and B/SteamPath that is B/SteamPath, as B sorts before S. No match gives an empty
    // string.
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
    // The name alone counts: a folder called left4dead.exe marks the game folder just as a file
    // does. For the file, opening it for writing is enough to create it.
    if (asFolder)
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("left4dead.exe")));
    else
        QVERIFY(QFile(work.filePath(QStringLiteral("left4dead.exe"))).open(QIODevice::WriteOnly));
    // Declared after the temporary folders and so destroyed before them: HOME is put back before
    // the folder it names is deleted.
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());
    QCOMPARE(findGameFolder(), std::optional<QString>(QStringLiteral(".")));
}

void GameFolderTest::eachSteamRootInOrder_data()
{
    QTest::addColumn<int>("first");
    // The "~" only makes readable row names. The data is the index, because the real home folder
    // is created anew in each run of the test.
    const QStringList roots = steamRootCandidates(QStringLiteral("~"));
    QCOMPARE(roots.size(), 6);
    for (int i = 0; i < roots.size(); ++i)
        QTest::newRow(qPrintable(roots.at(i))) << i;
}

void GameFolderTest::eachSteamRootInOrder()
{
    QFETCH(int, first);
    QTemporaryDir home;
    QTemporaryDir work;
    const QStringList roots = steamRootCandidates(home.path());
    QCOMPARE(roots.first(), home.path() + QStringLiteral("/.steam/steam"));
    QCOMPARE(roots.last(), home.path() + QStringLiteral("/snap/steam/common/.local/share/Steam"));
    // This root and every later one hold the game; the earlier ones do not exist.
    for (int i = first; i < roots.size(); ++i)
        makeGameBelow(roots.at(i));
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    // With first = 5 only the last root holds the game; with first = 0 all six do and the first
    // must win. Together the rows prove the whole order.
    QCOMPARE(steamInstallPath(), std::optional<QString>(roots.at(first)));
    const std::optional<QString> found = findGameFolder();
    QVERIFY(found);
    // The doubled slashes belong to the expected string. The next check shows that this spelling
    // still leads to the folder that was created.
    QCOMPARE(*found, roots.at(first) + QStringLiteral("//steamapps//common//left 4 dead"));
    QVERIFY(sameFolder(*found, roots.at(first) + QStringLiteral("/steamapps/common/left 4 dead")));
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
    const QStringList roots = steamRootCandidates(home.path());
    // Neither a link nor a file creates its parent folder, so .steam must exist first.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam"))));
    const QString first = roots.at(0);
    // The target "gone" is never created. In the last case the link names itself, so resolving it
    // can never end at a folder.
    if (kind == u"dangling")
        QVERIFY(QFile::link(home.filePath(QStringLiteral("gone")), first));
    else if (kind == u"file")
        QVERIFY(QFile(first).open(QIODevice::WriteOnly));
    else
        QCOMPARE(::symlink(qPrintable(first), qPrintable(first)), 0);
    const Home homeSet(home.path().toLocal8Bit());
    const WorkingFolder here(work.path());

    QCOMPARE(steamInstallPath(), std::nullopt);
    // The unusable entry stays in place at index 0, so the search has to pass over it and go on to
    // a later root.
    makeGameBelow(roots.at(2));
    QCOMPARE(steamInstallPath(), std::optional<QString>(roots.at(2)));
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
    // Held by pointer so that one case can delete the folder while it is still the process's
    // working folder.
    auto work = std::make_unique<QTemporaryDir>();
    if (situation == u"steam only")
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam/steam/steamapps/common"))));
    QByteArray homePath = home.path().toLocal8Bit();
    // A null array makes Home unset the variable instead of setting it.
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
    QTest::addColumn<bool>("steamWithoutGame");
    QTest::newRow("no steam") << false;
    QTest::newRow("steam folder without the game") << true;
}

void GameFolderTest::notFoundShowsTheBoxAndEndsWithZero()
{
    QFETCH(bool, steamWithoutGame);
    QTemporaryDir home;
    QTemporaryDir work;
    if (steamWithoutGame)
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/share/Steam/steamapps"))));
    // The child gets its home folder through its own environment, so this process's HOME stays
    // untouched.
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
    // Title, mode, three empty lines for creator, address and picture, then one map as a pair of
    // lines, T and m.
    launcher.write("A\ncooperative\n\n\n\nT\nm\n");
    // Closing flushes the buffered text to disk before the child reads it.
    launcher.close();
    const ChildRun run
            = runChild(QStringLiteral("start"), work.path(), environmentWithHome(home.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
}

QUORVANE_TEST_MAIN(GameFolderTest, nullptr)
#include "tst_gamefolder.moc"
