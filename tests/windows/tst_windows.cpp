// SPDX-License-Identifier: MIT
// What holds on Windows only: the Steam path from the registry, the game
// started with its command line as the C runtime splits it, picture names in
// Windows form, and launcher files in the ANSI code page. Runs in a Wine
// prefix of its own, whose registry it changes.

#include "expectedarguments.h"
#include "testsupport.h"
#include "widget.h"

#include "game/gamefolder.h"
#include "game/startgame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include <windows.h>

static const QString steamKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam");
static const QString gameSuffix = QString::fromUtf16(steamGameSuffix);
static const QString notFoundBox = errorBox(QStringLiteral("Left 4 Dead not found!"));

// The Steam key holding exactly `values`, written as the Steam client does.
static void setSteamKey(const QVariantMap &values)
{
    QSettings steam(steamKey, QSettings::NativeFormat);
    steam.clear();
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        steam.setValue(value.key(), value.value());
    steam.sync();
    if (steam.status() != QSettings::NoError)
        qFatal("cannot write the Steam key");
}

// What the stand-in in `folder` recorded of its start, a line each: its
// argv[0], its working folder, LAUNCH_TEST_PROBE and an empty last line.
static QStringList startRecord(const QString &folder)
{
    QFile started(folder + QStringLiteral("/left4dead-started.txt"));
    if (!started.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(started.readAll()).split(u'\n');
}

// Our environment with the child's map name.
static QProcessEnvironment withMap(const QString &map)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVANE_TEST_MAP"), map);
    return environment;
}

static bool sameFolder(const QString &a, const QString &b)
{
    return QFileInfo(a).isDir()
            && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// The child's action. "start" only shows the window. "launch:MODE ROW|BUTTON..."
// adds a campaign row below MODE ROW with one map row, whose map name is
// QUORVANE_TEST_MAP, clicks the campaign and each radio button named, reports "launching"
// (see reportLaunching) and clicks Launch; "open" follows if the press returns.
static int windowsAction(const QString &mode, Widget &window)
{
    if (!mode.startsWith(u"launch:"))
        return 0;
    const QStringList steps = mode.mid(7).split(u'|');
    QTreeWidget *tree = campaignTree(window);
    auto *row = new QTreeWidgetItem({"Test Run", "", "", "", ""});
    row->addChild(
            new QTreeWidgetItem({"Map", "", "", "", qEnvironmentVariable("QUORVANE_TEST_MAP")}));
    findRow(tree, steps.first())->addChild(row);
    tree->expandAll();
    clickRow(tree, row);
    for (const QString &button : steps.mid(1))
        QTest::mouseClick(window.findChild<QRadioButton *>(button + QStringLiteral("RadioButton")),
                          Qt::LeftButton);
    reportLaunching();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")),
                      Qt::LeftButton);
    reportToParent(QStringLiteral("open"));
    return 0;
}

// From our own opening of a PipeWatch's pipe until the watch sees it.
// Slowest seen: under a millisecond.
constexpr TimeBound pipeOpeningBound {"pipe opening seen", 2000};

// A named pipe that tells whether anyone opened it.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &name)
        : event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , pipe(CreateNamedPipeW(reinterpret_cast<const wchar_t *>(name.utf16()),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 0, 0,
                                0, nullptr))
    {
        if (pipe == INVALID_HANDLE_VALUE)
            qFatal("cannot make the pipe %s", qPrintable(name));
        overlapped.hEvent = event;
        if (!ConnectNamedPipe(pipe, &overlapped) && GetLastError() != ERROR_IO_PENDING)
            qFatal("cannot wait on the pipe %s", qPrintable(name));
    }
    ~PipeWatch()
    {
        CancelIo(pipe);
        CloseHandle(pipe);
        CloseHandle(event);
    }
    bool opened() const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event;
    HANDLE pipe;
    OVERLAPPED overlapped {};
};

// Whether the file system of `path` has named streams ("file:stream"): NTFS
// has, Wine's mapping of Linux folders has not.
static bool namedStreams(const QString &path)
{
    wchar_t volume[MAX_PATH];
    DWORD flags = 0;
    return GetVolumePathNameW(reinterpret_cast<const wchar_t *>(path.utf16()), volume, MAX_PATH)
            && GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)
            && (flags & FILE_NAMED_STREAMS);
}

// Whether a picture name joined to the maps folder unchecked reaches a picture.
enum class Reachable { No, Yes, WithNamedStreams };
Q_DECLARE_METATYPE(Reachable)

class WindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void steamPathFromTheRegistry_data();
    void steamPathFromTheRegistry();
    void valueTypesAsWritten();
    void librariesBelowTheRegistryPath_data();
    void librariesBelowTheRegistryPath();
    void notFoundShowsTheBoxAndEndsWithZero();
    void foundThroughTheRegistryStartsTheWindow();
    void workingFolderWins_data();
    void workingFolderWins();
    void unstartableGameEndsAtOnce_data();
    void unstartableGameEndsAtOnce();
    void launchArguments_data();
    void launchArguments();
    void startedThroughTheRegistryByACleanPath();
    void pictureNames_data();
    void pictureNames();
    void launcherFileInTheAnsiCodePage();
};

void WindowsTest::init()
{
    setSteamKey({});
}

void WindowsTest::cleanupTestCase()
{
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve"), QSettings::NativeFormat)
            .remove(QStringLiteral("Steam"));
}

void WindowsTest::steamPathFromTheRegistry_data()
{
    // In `values`, %root% stands for a Steam folder that holds the game, in
    // backslash form; %other% for a second one; "found" is the value whose
    // text, with the suffix, must name the game folder, or empty.
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("found");
    const QString root = QStringLiteral("%root%");
    QTest::newRow("backslashes") << QVariantMap {{"SteamPath", root}} << root;
    QTest::newRow("forward slashes") << QVariantMap {{"SteamPath", "%root/%"}} << "%root/%";
    QTest::newRow("trailing backslash") << QVariantMap {{"SteamPath", "%root%\\"}} << "%root%\\";
    QTest::newRow("trailing slash") << QVariantMap {{"SteamPath", "%root/%/"}} << "%root/%/";
    QTest::newRow("mixed") << QVariantMap {{"SteamPath", "%mixed%"}} << "%mixed%";
    QTest::newRow("among other values")
            << QVariantMap {{"Language", "english"}, {"SteamExe", "x"}, {"SteamPath", root}}
            << root;
    QTest::newRow("a subkey sorts first")
            << QVariantMap {{"A/SteamPath", "%other%"}, {"SteamPath", root}} << "%other%";
    QTest::newRow("longer name loses")
            << QVariantMap {{"SteamPath", root}, {"SteamPathOld", "%other%"}} << root;
    // Windows compares value names without case; the name still must match exactly.
    QTest::newRow("name differs in case") << QVariantMap {{"steampath", root}} << QString();
    QTest::newRow("missing folder") << QVariantMap {{"SteamPath", "%root%\\gone"}} << QString();
    QTest::newRow("empty") << QVariantMap {{"SteamPath", ""}} << QString();
    QTest::newRow("UNC path") << QVariantMap {{"SteamPath", "\\\\quorvane-test-host\\share\\Steam"}}
                              << QString();
    // A DWORD reads as its number: a folder "7" below the working folder.
    QTest::newRow("DWORD, no such folder") << QVariantMap {{"SteamPath", 7}} << QString();
    QTest::newRow("DWORD naming a folder")
            << QVariantMap {{"SteamPath", 7}, {"%make 7%", 0}} << "7";
}

void WindowsTest::steamPathFromTheRegistry()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, found);
    TemporaryFolder steam;
    TemporaryFolder other;
    TemporaryFolder work;
    const auto native
            = [](const TemporaryFolder &dir) { return QDir::toNativeSeparators(dir.path()); };
    const QString mixed = native(steam).replace(native(steam).lastIndexOf(u'\\'), 1, u'/');
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("%root%"), native(steam))
                .replace(QStringLiteral("%root/%"), steam.path())
                .replace(QStringLiteral("%other%"), native(other))
                .replace(QStringLiteral("%mixed%"), mixed);
    };
    QVERIFY(QDir().mkpath(steam.filePath(QStringLiteral("steamapps/common/left 4 dead"))));
    QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("steamapps/common/left 4 dead"))));
    QVariantMap written;
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (value.key() == u"%make 7%")
            QVERIFY(QDir(work.path()).mkpath(QStringLiteral("7/steamapps/common/left 4 dead")));
        else if (value.value().typeId() == QMetaType::QString)
            written.insert(value.key(), expand(value.value().toString()));
        else
            written.insert(value.key(), value.value());
    }
    setSteamKey(written);
    const WorkingFolder here(work.path());

    const GameSearch search = searchGameFolder();
    const std::optional<QString> folder = search.gameFolder;
    if (found.isEmpty()) {
        QCOMPARE(folder, std::nullopt);
        // An empty value is no path: nothing is looked for below it, where
        // the suffix alone would make a network path.
        if (values.value(QStringLiteral("SteamPath")).toString().isEmpty()) {
            QCOMPARE(search.steps.size(), 2);
            QCOMPARE(search.steps.last().finding, GameFinding::NoSteamPath);
        }
        return;
    }
    QVERIFY(folder);
    QCOMPARE(*folder, expand(found) + gameSuffix);
    QVERIFY(sameFolder(*folder, expand(found) + QStringLiteral("/steamapps/common/left 4 dead")));
}

// The fixture holds what it claims: the registry types the Steam client and
// an odd value give, as Windows reports them.
void WindowsTest::valueTypesAsWritten()
{
    setSteamKey({{"SteamPath", 7}, {"A/SteamPath", "C:\\x"}});
    HKEY key;
    QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", 0, KEY_READ, &key),
             ERROR_SUCCESS);
    DWORD type = 0;
    QCOMPARE(RegQueryValueExW(key, L"SteamPath", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    QCOMPARE(type, DWORD(REG_DWORD));
    QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam\\A", 0, KEY_READ, &key),
             ERROR_SUCCESS);
    QCOMPARE(RegQueryValueExW(key, L"SteamPath", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(QSettings(steamKey, QSettings::NativeFormat).allKeys(),
             QStringList({"A/SteamPath", "SteamPath"}));
}

void WindowsTest::librariesBelowTheRegistryPath_data()
{
    // `list` goes to `file` below the Steam folder; %lib% is the library
    // folder in backslash form, each backslash escaped as the client writes it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("gameBelowSteam");
    QTest::addColumn<QString>("found"); // "steam", "library", "relative" or empty
    const QByteArray current
            = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"%lib%\"\n"
              "\t\t\"apps\"\n\t\t{\n\t\t\t\"500\"\t\t\"7516392834\"\n\t\t}\n\t}\n}\n";
    const QByteArray older = "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1234567890\"\n"
                             "\t\"1\"\t\t\"%lib%\"\n}\n";
    const QString steamapps = QStringLiteral("steamapps/libraryfolders.vdf");
    QTest::newRow("a library") << steamapps << current << false << "library";
    QTest::newRow("the older layout, in config")
            << "config/libraryfolders.vdf" << older << false << "library";
    QTest::newRow("the game below the Steam folder first")
            << steamapps << current << true << "steam";
    QTest::newRow("a relative library path is not used")
            << steamapps << QByteArray(current).replace("%lib%", "SteamLibrary") << false
            << QString();
}

// On Windows too the Steam libraries are searched when the folder that the
// registry names lacks the game.
void WindowsTest::librariesBelowTheRegistryPath()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, list);
    QFETCH(bool, gameBelowSteam);
    QFETCH(QString, found);
    TemporaryFolder steam;
    TemporaryFolder library;
    TemporaryFolder work;
    const QString game = QStringLiteral("/steamapps/common/left 4 dead");
    QVERIFY(QDir().mkpath(library.path() + game));
    QVERIFY(QDir().mkpath(work.path() + QStringLiteral("/SteamLibrary") + game));
    QVERIFY(QDir().mkpath(steam.path() + (gameBelowSteam ? game : QStringLiteral("/steamapps"))));
    const QString nativeLibrary = QDir::toNativeSeparators(library.path());
    writeFile(steam.filePath(file),
              list.replace("%lib%",
                           QString(nativeLibrary).replace(u'\\', QStringLiteral("\\\\")).toUtf8()));
    setSteamKey({{"SteamPath", QDir::toNativeSeparators(steam.path())}});
    const WorkingFolder here(work.path());

    const std::optional<QString> folder = findGameFolder();
    if (found.isEmpty()) {
        QCOMPARE(folder, std::nullopt);
        return;
    }
    QVERIFY(folder);
    if (found == u"library") {
        QCOMPARE(*folder, QDir::fromNativeSeparators(nativeLibrary) + gameSuffix);
        QVERIFY(sameFolder(*folder, library.path() + game));
    } else {
        QCOMPARE(*folder, QDir::toNativeSeparators(steam.path()) + gameSuffix);
        QVERIFY(sameFolder(*folder, steam.path() + game));
    }
}

void WindowsTest::notFoundShowsTheBoxAndEndsWithZero()
{
    TemporaryFolder work;
    for (const QVariantMap &values :
         {QVariantMap(), QVariantMap {{"SteamPath", work.filePath(QStringLiteral("gone"))}}}) {
        setSteamKey(values);
        const ChildRun run = runChild(QStringLiteral("start"), work.path());
        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, QStringList(notFoundBox));
    }
}

void WindowsTest::foundThroughTheRegistryStartsTheWindow()
{
    TemporaryFolder steam;
    TemporaryFolder work;
    writeFile(steam.filePath(
                      QStringLiteral("steamapps/common/left 4 dead/left4dead/maps/a.launcher")),
              quietLauncher);
    setSteamKey({{"SteamPath", QDir::toNativeSeparators(steam.path())}});
    const ChildRun run = runChild(QStringLiteral("start"), work.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
}

void WindowsTest::workingFolderWins_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("left4dead.exe") << "left4dead.exe";
    QTest::newRow("LEFT4DEAD.EXE") << "LEFT4DEAD.EXE";
    QTest::newRow("Left4Dead.Exe") << "Left4Dead.Exe";
}

// Found in the working folder whatever the case of its name, though the
// registry names another installation, and started from there.
void WindowsTest::workingFolderWins()
{
    QFETCH(QString, name);
    TemporaryFolder steam;
    QVERIFY(QDir().mkpath(steam.filePath(QStringLiteral("steamapps/common/left 4 dead"))));
    setSteamKey({{"SteamPath", QDir::toNativeSeparators(steam.path())}});
    GameFolder game;
    // In two steps: under Wine, a rename that changes only the case kept the old name.
    QVERIFY(QFile::rename(game.path() + QStringLiteral("/left4dead.exe"),
                          game.path() + QStringLiteral("/game.tmp")));
    QVERIFY(QFile::rename(game.path() + QStringLiteral("/game.tmp"), game.path() + u'/' + name));
    QVERIFY(QDir(game.path()).entryList(QDir::Files).contains(name));
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    {
        const WorkingFolder here(game.path());
        QCOMPARE(findGameFolder(), std::optional<QString>(QStringLiteral(".")));
    }
    const LaunchRun launch
            = runLaunchChild(QStringLiteral("launch:Versus"), game, withMap(QStringLiteral("m")));
    const ChildRun &run = launch.child;
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.mid(0, 2),
             QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
    QVERIFY(!run.lines.contains(QStringLiteral("open")));
    const std::optional<QStringList> &recorded = launch.record;
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expectedGameArguments("normal", "versus", "m"));
}

void WindowsTest::unstartableGameEndsAtOnce_data()
{
    QTest::addColumn<QString>("game");
    QTest::newRow("missing, the folder found through the registry") << "";
    QTest::newRow("not a program") << "text";
    QTest::newRow("a folder") << "folder";
}

// No message, status 0, the press ending the program long before its wait
// of a second for the start is out (measured inside the child).
void WindowsTest::unstartableGameEndsAtOnce()
{
    QFETCH(QString, game);
    TemporaryFolder steam;
    TemporaryFolder work;
    QString folder = work.path();
    if (game.isEmpty()) {
        folder = steam.filePath(QStringLiteral("steamapps/common/left 4 dead"));
        setSteamKey({{"SteamPath", QDir::toNativeSeparators(steam.path())}});
    } else if (game == u"folder") {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("left4dead.exe")));
    } else {
        writeFile(work.filePath(QStringLiteral("left4dead.exe")), "not a program\r\n");
    }
    writeFile(folder + QStringLiteral("/left4dead/maps/quiet.launcher"), quietLauncher);

    const ChildRun run
            = runChild(QStringLiteral("launch:Versus"), work.path(), withMap(QStringLiteral("m")));
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 4);
    QCOMPARE(run.lines.mid(0, 2),
             QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
    QVERIFY(run.lines.at(2).startsWith(u"launching "));
    QVERIFY(run.lines.at(3).startsWith(u"exiting "));
    QVERIFY2(run.errors.contains(gameStartFailure), run.errors.constData());
    const qint64 pressToExit = launchToExitMs(run);
    noteTime(startWait, pressToExit);
    QVERIFY2(pressToExit < startWait.ms(), qPrintable(QString::number(pressToExit)));
}

void WindowsTest::launchArguments_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("buttons"); // the child's steps after the mode row
    QTest::addColumn<QStringList>("expected");
    const QStringList maps = {
            "mymap01",
            "two words",
            "\"quoted\" 'twice'",
            "back\\\"slash before a quote",
            "two back\\\\\"slashes",
            "trailing\\",
            "trailing two\\\\",
            "c:\\maps\\x y",
            "+map",
            "",
            " padded ",
            "Zo\u00eb's caf\u00e9 \u20ac",
    };
    for (const QString &map : maps) {
        QTest::addRow("12 arguments, map \"%s\"", qPrintable(map))
                << map << "Versus" << expectedGameArguments("normal", "versus", map);
        QTest::addRow("14 arguments, map \"%s\"", qPrintable(map))
                << map << "Cooperative|Impossible|Zoey"
                << expectedGameArguments("impossible", "coop", map, "Survivor Zoey");
    }
}

// Each argument arrives in the game's argv exactly; the program started is the
// absolute path of left4dead.exe in the game folder; Quorvane ends with 0.
void WindowsTest::launchArguments()
{
    QFETCH(QString, map);
    QFETCH(QString, buttons);
    QFETCH(QStringList, expected);
    GameFolder game;
    game.writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    QProcessEnvironment environment = withMap(map);
    environment.insert(QStringLiteral("LAUNCH_TEST_PROBE"), QStringLiteral("probe value"));

    const LaunchRun launch = runLaunchChild(QStringLiteral("launch:") + buttons, game, environment);
    const ChildRun &run = launch.child;
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.mid(0, 2),
             QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> &recorded = launch.record;
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expected);
    QCOMPARE(recorded->size(), buttons.contains(u"Zoey") ? 14 : 12);

    const QStringList start = startRecord(game.path());
    QCOMPARE(start.size(), 4);
    // Exactly the folder's path and the name, as the C runtime split them.
    QCOMPARE(start.at(0), QDir::toNativeSeparators(game.path() + QStringLiteral("/left4dead.exe")));
    QCOMPARE(QFileInfo(start.at(1)).canonicalFilePath(),
             QFileInfo(game.path()).canonicalFilePath());
    QCOMPARE(start.at(2), QStringLiteral("probe value"));
}

// A game found through the registry is started by its folder's clean path:
// the Steam folder, then steamapps\\common\\left 4 dead, no doubled separator.
void WindowsTest::startedThroughTheRegistryByACleanPath()
{
    TemporaryFolder steam;
    TemporaryFolder work;
    const QString folder = steam.filePath(QStringLiteral("steamapps/common/left 4 dead"));
    writeFile(folder + QStringLiteral("/left4dead/maps/quiet.launcher"), quietLauncher);
    QVERIFY(QFile::copy(stubGamePath(), folder + QStringLiteral("/left4dead.exe")));
    setSteamKey({{"SteamPath", QDir::toNativeSeparators(steam.path())}});

    const LaunchRun launch = runLaunchChild(QStringLiteral("launch:Versus"), work.path(), folder,
                                            withMap(QStringLiteral("m")));
    QVERIFY(launch.child.finished);
    QCOMPARE(launch.child.exitCode, 0);
    QVERIFY2(launch.record, "the game did not start");
    QCOMPARE(*launch.record, expectedGameArguments("normal", "versus", "m"));
    const QStringList start = startRecord(folder);
    QCOMPARE(start.size(), 4);
    QCOMPARE(start.at(0), QDir::toNativeSeparators(folder + QStringLiteral("/left4dead.exe")));
    QCOMPARE(QFileInfo(start.at(1)).canonicalFilePath(),
             QFileInfo(work.path()).canonicalFilePath());
}

void WindowsTest::pictureNames_data()
{
    // In `name`, %game% is the game folder in backslash form, %drive% its
    // drive ("Z:"), %rooted% its path without the drive, %pipe% a named pipe
    // that records being opened. `reachable`: whether the picture would be
    // shown if the name were joined to the maps folder unchecked, so that the
    // fixture leaves something to reach.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Reachable>("reachable");
    const Reachable yes = Reachable::Yes;
    const Reachable no = Reachable::No;
    QTest::newRow("subfolder, backslash") << "pictures\\x.png" << true << yes;
    QTest::newRow("subfolder, slash") << "pictures/x.png" << true << yes;
    QTest::newRow("parent") << "..\\x.png" << false << yes;
    QTest::newRow("parent within") << "pictures\\..\\..\\x.png" << false << yes;
    QTest::newRow("absolute with a drive") << "%game%\\outside.png" << false << yes;
    QTest::newRow("C:\\x.png") << "C:\\x.png" << false << no;
    // Resolved against the working folder of that drive: the game folder.
    QTest::newRow("drive-relative") << "%drive%outside.png" << false << yes;
    QTest::newRow("C:x.png") << "C:x.png" << false << no;
    QTest::newRow("rooted") << "%rooted%\\outside.png" << false << yes;
    QTest::newRow("UNC") << "\\\\quorvane-test-host\\share\\x.png" << false << no;
    QTest::newRow("long path form") << "\\\\?\\%game%\\outside.png" << false << yes;
    QTest::newRow("device path, a pipe") << "%pipe%" << false << yes;
    QTest::newRow("stream") << "inside.png:hidden" << false << Reachable::WithNamedStreams;
    QTest::newRow("default stream") << "inside.png::$DATA" << false << Reachable::WithNamedStreams;
}

// The picture is shown only when the name is a plain path inside the maps
// folder; every other form gives the empty picture, and nothing outside is
// opened: not the pipe, and no picture that an unchecked name would reach.
void WindowsTest::pictureNames()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QFETCH(Reachable, reachable);
    const QSize picture(30, 20);
    GameFolder game;
    const QString gamePath = QDir::toNativeSeparators(QFileInfo(game.path()).absoluteFilePath());
    const QString pipeName = QStringLiteral("\\\\.\\pipe\\quorvane-test-%1")
                                     .arg(QCoreApplication::applicationPid());
    const PipeWatch pipe(pipeName);
    name.replace(QStringLiteral("%game%"), gamePath)
            .replace(QStringLiteral("%drive%"), gamePath.left(2))
            .replace(QStringLiteral("%rooted%"), gamePath.mid(2))
            .replace(QStringLiteral("%pipe%"), pipeName);
    game.writeMapsFile(QStringLiteral("pictures/x.png"), pictureBytes(picture));
    game.writeMapsFile(QStringLiteral("inside.png"), pictureBytes(picture));
    const bool streams = namedStreams(game.path());
    if (streams)
        game.writeMapsFile(QStringLiteral("inside.png:hidden"), pictureBytes(picture));
    writeFile(game.path() + QStringLiteral("/left4dead/x.png"), pictureBytes(picture));
    writeFile(game.path() + QStringLiteral("/outside.png"), pictureBytes(picture));
    game.writeMapsFile(QStringLiteral("a.launcher"),
                       "Named\ncooperative\nc\nu\n" + name.toUtf8() + "\nT\nm\n");

    {
        const StartedWindow started(game.path());
        started.click(QStringLiteral("Cooperative/Named"));
        const auto *image
                = started.window().findChild<QLabel *>(QStringLiteral("CampaignImageLabel"));
        QCOMPARE(image->pixmap().size(), shown ? picture : QPixmap().size());
        QVERIFY(started.catcher().boxes().isEmpty());
        QVERIFY2(!pipe.opened(), "the pipe was opened");
    }
    if (name == pipeName) {
        QFile(pipeName).open(QIODevice::ReadOnly);
        QVERIFY2(waitUntil(pipeOpeningBound, [&pipe] { return pipe.opened(); }),
                 "the pipe does not see an opening");
    } else {
        const WorkingFolder here(game.path());
        QCOMPARE(!QPixmap(QDir(game.mapsPath()).absoluteFilePath(name)).isNull(),
                 reachable == Reachable::Yes
                         || (reachable == Reachable::WithNamedStreams && streams));
    }
}

// Without a byte-order mark the file is read in the ANSI code page, here
// Windows-1252 (Wine takes it from the locale the tests set); with one, as
// the mark says.
void WindowsTest::launcherFileInTheAnsiCodePage()
{
    QCOMPARE(GetACP(), UINT(1252));
    GameFolder game;
    game.writeMapsFile(QStringLiteral("ansi.launcher"),
                       "Caf\xe9 \x80uro \x93quoted\x94\ncooperative\nZo\xeb\n\n\nT\nm\n");
    game.writeMapsFile(QStringLiteral("utf8.launcher"),
                       "\xef\xbb\xbfNa\xc3\xafve \xe2\x82\xac\ncooperative\n\n\n\nT\nm\n");
    const StartedWindow started(game.path());
    const QTreeWidgetItem *cooperative = findRow(started.tree(), QStringLiteral("Cooperative"));
    QCOMPARE(childNames(cooperative),
             QStringList({QStringLiteral("Caf\u00e9 \u20acuro \u201cquoted\u201d"),
                          QStringLiteral("Na\u00efve \u20ac")}));
    QCOMPARE(cooperative->child(0)->text(1), QStringLiteral("Zo\u00eb"));
}

QUORVANE_TEST_MAIN(WindowsTest, windowsAction)
#include "tst_windows.moc"
