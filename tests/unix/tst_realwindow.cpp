// SPDX-License-Identifier: MIT
// The built program as a user meets it: started on a private X display
// (on-xvfb.sh), its window found, looked at and clicked with the X tools.
// The points to click come from the program's own layout: this test builds a
// reference Widget on the same game folder, display and fonts, reads row
// rectangles and widget geometry from it, and mirrors every click into it.
// The same program also serves `./dev.sh screenshot`: with --screenshot FILE
// GAME-FOLDER it starts Quorvane there, selects a map and saves the window.

#include "expectedarguments.h"
#include "missionsupport.h"
#include "testsupport.h"
#include "vpkpack.h"
#include "widget.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <optional>

// One run of an X tool (xdotool, xwininfo, import). Slowest seen: 0.53 s.
constexpr TimeBound xToolBound {"X tool run", 5000};
// From the program's start until its window (or its box) is shown, or from
// that until it is painted. Slowest seen: 0.61 s.
constexpr TimeBound shownBound {"real window shown or painted", 10000};
// From a click or a key until the program has ended (Launch, Return), or
// until the box has the focus. Slowest seen: 0.82 s under the sanitizers,
// 66 ms in the debug build.
constexpr TimeBound reactionBound {"real window reaction", 5000};

// Runs one of the X tools; its standard output, or nothing when it fails,
// finds nothing (xdotool search) or hangs.
static std::optional<QByteArray> xTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    QElapsedTimer clock;
    clock.start();
    const bool finished = process.waitForFinished(xToolBound.ms());
    noteTime(xToolBound, clock.elapsed());
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The id of the shown window titled exactly `title`, or empty.
static QString shownWindow(const QString &title)
{
    const std::optional<QByteArray> ids
            = xTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), u'^' + QRegularExpression::escape(title) + u'$'});
    return ids ? QString::fromLatin1(ids->split('\n').constFirst()) : QString();
}

// Polls `found` until it gives a value or `bound` has passed.
template<typename Found> static auto waitFor(const TimeBound &bound, Found found)
{
    auto value = found();
    waitUntil(bound, [&] { return (value = found()).has_value(); });
    return value;
}

static QString waitForWindow(const QString &title)
{
    return waitFor(shownBound,
                   [&title] {
                       const QString id = shownWindow(title);
                       return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
                   })
            .value_or(QString());
}

// Presses Return in the box `window`. A key goes where the keyboard focus
// is: first waits until the box has it.
static bool pressReturnIn(const QString &window)
{
    const auto focused = [] {
        return xTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                .value_or(QByteArray())
                .trimmed();
    };
    return waitUntil(reactionBound, [&] { return focused() == window.toLatin1(); })
            && xTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

// The window's icon of `side` x `side` pixels in its _NET_WM_ICON (each icon
// its width, height and ARGB pixels), or nothing.
static std::optional<QImage> windowIcon(const QString &window, int side)
{
    const std::optional<QByteArray> property
            = xTool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("-f"),
                     QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
                     QStringLiteral("_NET_WM_ICON")});
    const qsizetype equals = property ? property->indexOf('=') : -1;
    if (equals < 0)
        return std::nullopt;
    QList<quint32> values;
    for (const QByteArray &value : property->mid(equals + 1).split(','))
        values.append(value.trimmed().toUInt());
    for (qsizetype at = 0; at + 2 <= values.size();) {
        const qsizetype width = values[at], height = values[at + 1];
        const qsizetype pixels = at + 2;
        if (width * height > values.size() - pixels)
            break;
        if (width == side && height == side) {
            QImage image(side, side, QImage::Format_ARGB32);
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x)
                    image.setPixel(x, y, values[pixels + y * side + x]);
            }
            return image;
        }
        at = pixels + width * height;
    }
    return std::nullopt;
}

static QImage screenshot(const QString &window)
{
    const std::optional<QByteArray> ppm = xTool(
            QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("ppm:-")});
    return ppm ? QImage::fromData(*ppm, "PPM") : QImage();
}

static qsizetype colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        colours.unite(QSet<QRgb>(line, line + rgb.width()));
    }
    return colours.size();
}

// A screenshot once the window shows more than a blank or half-drawn face:
// text and frames give many shades. Null when none does within the time-out.
static QImage paintedScreenshot(const QString &window)
{
    return waitFor(shownBound,
                   [&window] {
                       const QImage shot = screenshot(window);
                       return colourCount(shot) >= 16 ? std::optional<QImage>(shot) : std::nullopt;
                   })
            .value_or(QImage());
}

// The built program started in `folder`, and the reference beside it.
class RealWindow
{
public:
    explicit RealWindow(const QString &folder,
                        const QProcessEnvironment &environment
                        = QProcessEnvironment::systemEnvironment(),
                        const QStringList &arguments = {});
    ~RealWindow();

    // The program's main window once it is shown; empty when it is not.
    QString waitUntilShown();
    // Whether the program ended within reactionBound.
    bool waitUntilEnded();
    QTreeWidget *tree() const;
    // Clicks in the program's window and, when `mirror`, in the reference.
    bool click(QPoint inWindow, bool mirror = true);
    bool clickExpander(QTreeWidgetItem *row);
    bool clickRow(QTreeWidgetItem *row);
    bool clickButton(const QString &objectName, bool mirror = true);
    // The program's output so far, for a failure message.
    QByteArray output();
    QWidget *reference() const { return &referenceWindow->window(); }

    QProcess program;
    QString window;

private:
    QString folder;
    std::unique_ptr<StartedWindow> referenceWindow;
    QByteArray seen;
};

RealWindow::RealWindow(const QString &folder, const QProcessEnvironment &environment,
                       const QStringList &arguments)
    : folder(folder)
{
    program.setProgram(QStringLiteral(QUORVANE_EXECUTABLE));
    program.setArguments(arguments);
    program.setWorkingDirectory(folder);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
}

RealWindow::~RealWindow()
{
    // A test that failed halfway leaves the program running.
    program.kill();
    program.waitForFinished();
}

QString RealWindow::waitUntilShown()
{
    window = waitForWindow(QStringLiteral("Quorvane"));
    if (!window.isEmpty() && !referenceWindow)
        referenceWindow = std::make_unique<StartedWindow>(folder, StartedWindow::OffScreen);
    return window;
}

bool RealWindow::waitUntilEnded()
{
    return waitUntil(reactionBound, [this] { return program.state() == QProcess::NotRunning; });
}

QTreeWidget *RealWindow::tree() const
{
    return referenceWindow->tree();
}

bool RealWindow::click(QPoint inWindow, bool mirror)
{
    const bool clicked
            = xTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QStringLiteral("--window"), window, QString::number(inWindow.x()),
                     QString::number(inWindow.y()), QStringLiteral("click"), QStringLiteral("1")})
                      .has_value();
    if (clicked && mirror) {
        QWidget *target = reference()->childAt(inWindow);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(reference(), inWindow));
    }
    return clicked;
}

bool RealWindow::clickExpander(QTreeWidgetItem *row)
{
    // The branch indicator fills the last step of indentation left of the text.
    const QRect text = tree()->visualItemRect(row);
    const QPoint expander(text.left() - tree()->indentation() / 2, text.center().y());
    return text.isValid() && click(tree()->viewport()->mapTo(reference(), expander));
}

bool RealWindow::clickRow(QTreeWidgetItem *row)
{
    return click(tree()->viewport()->mapTo(reference(), rowTextPoint(tree(), row)));
}

bool RealWindow::clickButton(const QString &objectName, bool mirror)
{
    const auto *button = reference()->findChild<QAbstractButton *>(objectName);
    return click(button->mapTo(reference(), button->rect().center()), mirror);
}

QByteArray RealWindow::output()
{
    seen += program.readAll();
    return seen;
}

static void writeCampaigns(const GameFolder &game)
{
    game.writeMapsFile(QStringLiteral("harbor.launcher"),
                       "Harbor Run\ncooperative\nTidewater Mappers\nhttps://harbor.example\n"
                       "harbor.png\nChapter 1: The Docks\nhr_docks\n"
                       "Chapter 2: The Lighthouse\nhr_lighthouse\n");
    game.writeMapsFile(QStringLiteral("siege.launcher"),
                       "Bay Siege\nversus\nQuay Crew\nhttps://siege.example\nharbor.png\n"
                       "Siege\nbs_siege\n");
    game.writeMapsFile(QStringLiteral("harbor.png"), pictureBytes(QSize(360, 240)));
}

class RealWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void launchFromTheWindow_data();
    void launchFromTheWindow();
    void keyboardAlone();
    void launchAChapterOfTheDemosAddon();
    void noGameShowsOnlyTheError_data();
    void noGameShowsOnlyTheError();
    void openWithInstalls();
};

void RealWindowTest::launchFromTheWindow_data()
{
    QTest::addColumn<bool>("throughSteam");
    QTest::newRow("the stand-in game") << false;
    QTest::newRow("a Windows program, through the Steam client") << true;
}

void RealWindowTest::launchFromTheWindow()
{
    QFETCH(bool, throughSteam);
    GameFolder game;
    writeCampaigns(game);
    const SteamClients steam;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (throughSteam) {
        game.writeGame(QByteArray("MZ\x90\0", 4));
        environment.insert(QStringLiteral("PATH"), steam.path());
    }
    RealWindow real(game.path(), environment);
    QVERIFY2(!real.waitUntilShown().isEmpty(), real.output().constData());

    const std::optional<QByteArray> info
            = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), real.window});
    QVERIFY(info);
    QVERIFY2(info->contains("  Width: 669\n") && info->contains("  Height: 631\n"),
             info->constData());
    const QImage shot = paintedScreenshot(real.window);
    QVERIFY2(!shot.isNull(), "the window stayed blank");
    QCOMPARE(shot.size(), QSize(669, 631));
    // The program's icon, for a title bar and a task switcher: set right
    // after the first paint.
    const std::optional<QImage> icon
            = waitFor(shownBound, [&real] { return windowIcon(real.window, 32); });
    QVERIFY2(icon, "the window has no icon of 32 x 32");
    // In the tile's darker lower half: #1c2e44.
    const QColor tile = icon->pixelColor(6, 28);
    QVERIFY2(qAbs(tile.red() - 0x1c) < 8 && qAbs(tile.green() - 0x2e) < 8
                     && qAbs(tile.blue() - 0x44) < 8,
             qPrintable(tile.name()));
    // Kept beside the test for a look after the run.
    QVERIFY(shot.save(QCoreApplication::applicationDirPath()
                      + QStringLiteral("/realwindow-started.png")));

    QTreeWidgetItem *cooperative = findRow(real.tree(), QStringLiteral("Cooperative"));
    QVERIFY(real.clickExpander(cooperative));
    QVERIFY(cooperative->isExpanded());
    QTreeWidgetItem *harbor = findRow(real.tree(), QStringLiteral("Cooperative/Harbor Run"));
    QVERIFY2(harbor, "the catalogue shows no Harbor Run");
    QVERIFY(real.clickExpander(harbor));
    QVERIFY(harbor->isExpanded());
    QTreeWidgetItem *lighthouse = findRow(
            real.tree(), QStringLiteral("Cooperative/Harbor Run/Chapter 2: The Lighthouse"));
    QVERIFY(lighthouse);
    QVERIFY(real.clickRow(lighthouse));
    QCOMPARE(real.tree()->currentItem(), lighthouse);
    QVERIFY(real.clickButton(QStringLiteral("AdvancedRadioButton")));
    QVERIFY(real.clickButton(QStringLiteral("ZoeyRadioButton")));
    QVERIFY(real.reference()
                    ->findChild<QRadioButton *>(QStringLiteral("ZoeyRadioButton"))
                    ->isChecked());
    QVERIFY(real.reference()
                    ->findChild<QPushButton *>(QStringLiteral("LaunchButton"))
                    ->isEnabled());
    // Not into the reference: a launch ends the process that makes it.
    QVERIFY(real.clickButton(QStringLiteral("LaunchButton"), false));

    QVERIFY2(real.waitUntilEnded(), real.output().constData());
    QCOMPARE(real.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(real.program.exitCode(), 0);
    const QStringList arguments
            = expectedGameArguments("hard", "coop", "hr_lighthouse", "Survivor Zoey");
    if (!throughSteam) {
        const std::optional<QStringList> recorded = game.waitForRecord();
        QVERIFY2(recorded, "the game did not start");
        QCOMPARE(*recorded, arguments);
        return;
    }
    // The stub client: its name, its session and process id, its arguments.
    const std::optional<QStringList> recorded = steam.waitForRecord();
    QVERIFY2(recorded, "the Steam client did not start");
    QCOMPARE(recorded->size(), 2 + 2 + arguments.size());
    QCOMPARE(recorded->at(0), QStringLiteral("steam"));
    const QStringList session = recorded->at(1).split(u' ');
    QCOMPARE(session.size(), 2);
    QCOMPARE(session.at(0), session.at(1));
    QCOMPARE(recorded->mid(2), QStringList({"-applaunch", "500"}) + arguments);
}

// The launch of launchFromTheWindow with key presses alone, sent where the X
// focus is: a campaign's second map, Advanced, Zoey, then Return on Launch.
void RealWindowTest::keyboardAlone()
{
    GameFolder game;
    writeCampaigns(game);
    RealWindow real(game.path());
    QVERIFY2(!real.waitUntilShown().isEmpty(), real.output().constData());
    // No window manager runs on this display to give the new window the
    // focus: do as one does.
    QVERIFY(xTool(QStringLiteral("xdotool"),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), real.window}));
    QVERIFY(!paintedScreenshot(real.window).isNull());
    const auto keys = [](const char *sequence) {
        return xTool(QStringLiteral("xdotool"),
                     QStringList({QStringLiteral("key"), QStringLiteral("--delay"),
                                  QStringLiteral("40")})
                             + QString::fromLatin1(sequence).split(u' '))
                .has_value();
    };
    // From the tree, which has the focus: open Cooperative, down to Harbor
    // Run, open it, down to its second chapter; Tab into the difficulty
    // group at Normal, up to Easy and right to Advanced; Tab into the
    // character group at Random, down twice to Louis and right to Zoey.
    QVERIFY(keys("Right Down Right Down Down Tab Up Right Tab Down Down Right"));

    // Launch, reached with Tab, is drawn otherwise.
    const QWidget *launch
            = real.reference()->findChild<QPushButton *>(QStringLiteral("LaunchButton"));
    const QRect button = launch->geometry();
    const QImage before = paintedScreenshot(real.window);
    QVERIFY(!before.isNull());
    QVERIFY(keys("Tab"));
    const bool marked = waitUntil(reactionBound, [&] {
        const QImage now = screenshot(real.window);
        return !now.isNull() && now.copy(button) != before.copy(button);
    });
    QVERIFY2(marked, "Launch looks the same with the keyboard focus");
    QVERIFY(keys("Return"));

    QVERIFY2(real.waitUntilEnded(), real.output().constData());
    QCOMPARE(real.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(real.program.exitCode(), 0);
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expectedGameArguments("hard", "coop", "hr_lighthouse", "Survivor Zoey"));
}

// The demo's left4dead folder beside the stand-in game: a chapter of its
// add-on, a pack in left4dead/addons, launches as any campaign's does.
void RealWindowTest::launchAChapterOfTheDemosAddon()
{
    GameFolder game;
    const QDir demo(QStringLiteral(QUORVANE_DEMO "/left4dead"));
    QDirIterator files(demo.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString target
                = game.path() + QStringLiteral("/left4dead/") + demo.relativeFilePath(files.next());
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(files.filePath(), target));
    }
    RealWindow real(game.path());
    QVERIFY2(!real.waitUntilShown().isEmpty(), real.output().constData());

    QTreeWidgetItem *cooperative = findRow(real.tree(), QStringLiteral("Cooperative"));
    QVERIFY(real.clickExpander(cooperative));
    QTreeWidgetItem *depot = findRow(real.tree(), QStringLiteral("Cooperative/Frostline Depot"));
    QVERIFY2(depot, "the catalogue shows no Frostline Depot");
    QVERIFY(real.clickExpander(depot));
    QTreeWidgetItem *signalBox
            = findRow(real.tree(), QStringLiteral("Cooperative/Frostline Depot/The Signal Box"));
    QVERIFY(signalBox);
    QVERIFY(real.clickRow(signalBox));
    QCOMPARE(real.tree()->currentItem(), signalBox);
    QVERIFY(real.clickButton(QStringLiteral("AdvancedRadioButton")));
    QVERIFY(real.clickButton(QStringLiteral("LouisRadioButton")));
    QVERIFY(real.reference()
                    ->findChild<QRadioButton *>(QStringLiteral("LouisRadioButton"))
                    ->isChecked());
    QVERIFY(real.clickButton(QStringLiteral("LaunchButton"), false));

    QVERIFY2(real.waitUntilEnded(), real.output().constData());
    QCOMPARE(real.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(real.program.exitCode(), 0);
    const std::optional<QStringList> recorded = game.waitForRecord();
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expectedGameArguments("hard", "coop", "fd_signalbox", "Survivor Louis"));
}

void RealWindowTest::noGameShowsOnlyTheError_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("started alone") << false;
    QTest::newRow("started with a pack to install") << true;
}

void RealWindowTest::noGameShowsOnlyTheError()
{
    QFETCH(bool, offered);
    QTemporaryDir home;
    QTemporaryDir work;
    const QString pack = work.filePath(QStringLiteral("frost.vpk"));
    if (offered)
        writeFile(pack,
                  vpkPack(addonFiles(QStringLiteral("frost.txt"),
                                     missionText("Frost", "coop=fr_one", "Frostline Depot"))));
    RealWindow real(work.path(), environmentWithHome(home.path()),
                    offered ? QStringList(pack) : QStringList());
    const QString box = waitForWindow(QStringLiteral("Error"));
    QVERIFY2(!box.isEmpty(), real.output().constData());
    QCOMPARE(shownWindow(QStringLiteral("Quorvane")), QString());
    QVERIFY(!paintedScreenshot(box).isNull());

    QVERIFY(pressReturnIn(box));

    QVERIFY2(real.waitUntilEnded(), real.output().constData());
    QCOMPARE(real.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(real.program.exitCode(), 0);
    QCOMPARE(shownWindow(QStringLiteral("Error")), QString());
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             offered ? QStringList(QStringLiteral("frost.vpk")) : QStringList());
}

// What a file manager's "Open with" does: the program started with the
// downloaded files, here a pack and a readme in a folder whose name is not
// ASCII; Return on the question installs the pack.
void RealWindowTest::openWithInstalls()
{
    GameFolder game;
    writeCampaigns(game);
    QTemporaryDir downloads;
    const QByteArray pack
            = vpkPack(addonFiles(QStringLiteral("frost.txt"),
                                 missionText("Frost", "coop=fr_one,fr_two", "Frostline Depot")));
    const QString folder = downloads.filePath(QStringLiteral("Téléchargements/Frost Line"));
    writeFile(folder + QStringLiteral("/frost line.vpk"), pack);
    writeFile(folder + QStringLiteral("/readme.txt"), "Have fun\n");
    QTemporaryDir home;
    RealWindow real(
            game.path(), environmentWithHome(home.path()),
            {folder + QStringLiteral("/frost line.vpk"), folder + QStringLiteral("/readme.txt")});
    const QString question = waitForWindow(QStringLiteral("Install"));
    QVERIFY2(!question.isEmpty(), real.output().constData());
    QVERIFY(pressReturnIn(question));

    // The question goes first, the pack is put in place after its writing.
    const QString installed = game.path() + QStringLiteral("/left4dead/addons/frost line.vpk");
    QVERIFY2(waitUntil(reactionBound,
                       [&] {
                           return QFileInfo::exists(installed)
                                   && shownWindow(QStringLiteral("Install")).isEmpty();
                       }),
             real.output().constData());
    QFile file(installed);
    QVERIFY2(file.open(QIODevice::ReadOnly), real.output().constData());
    QCOMPARE(file.readAll(), pack);
    QCOMPARE(QDir(game.path() + QStringLiteral("/left4dead/addons")).entryList(QDir::Files),
             QStringList(QStringLiteral("frost line.vpk")));
    QVERIFY(!real.waitUntilShown().isEmpty());
    QCOMPARE(real.program.state(), QProcess::Running);
}

// --screenshot FILE GAME-FOLDER [ROW]: the program started in the game folder
// with its first campaign opened and its first map (or the campaign)
// selected, or with the row at the path ROW (see findRow) selected and
// opened, saved to FILE.
static int saveScreenshot(const QString &file, const QString &folder, const QString &row)
{
    RealWindow real(folder);
    if (real.waitUntilShown().isEmpty()) {
        std::fprintf(stderr, "no window:\n%s\n", real.output().constData());
        return 1;
    }
    QTreeWidget *tree = real.tree();
    QTreeWidgetItem *campaign = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !campaign; ++i) {
        if (tree->topLevelItem(i)->childCount() > 0) {
            real.clickExpander(tree->topLevelItem(i));
            campaign = tree->topLevelItem(i)->child(0);
        }
    }
    if (!campaign) {
        std::fputs("the game folder shows no campaign\n", stderr);
        return 1;
    }
    QTreeWidgetItem *selected = campaign;
    if (!row.isEmpty()) {
        for (int depth = 1; depth < row.count(u'/') + 1; ++depth)
            real.clickExpander(findRow(tree, row.section(u'/', 0, depth - 1)));
        selected = findRow(tree, row);
        if (!selected) {
            std::fprintf(stderr, "the game folder shows no row %s\n", qPrintable(row));
            return 1;
        }
        if (selected->childCount() > 0)
            real.clickExpander(selected);
    } else if (campaign->childCount() > 0) {
        real.clickExpander(campaign);
        selected = campaign->child(0);
    }
    const QImage before = paintedScreenshot(real.window);
    real.clickRow(selected);
    // Once the panel has changed, and then two looks in a row agree.
    QImage shot = before;
    const std::optional<QImage> settled = waitFor(shownBound, [&] {
        const QImage previous = shot;
        shot = screenshot(real.window);
        return shot != before && shot == previous ? std::optional<QImage>(shot) : std::nullopt;
    });
    if (!settled) {
        std::fputs("the window did not settle after the click\n", stderr);
        return 1;
    }
    if (!settled->save(file)) {
        std::fprintf(stderr, "cannot save a screenshot to %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--screenshot") == 0) {
        return saveScreenshot(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(),
                              QString::fromLocal8Bit(argv[3]),
                              argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    }
    RealWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realwindow.moc"
