// SPDX-License-Identifier: MIT
// Quorvane as `main` runs it, reporting monotonic timestamps to the bench
// runner, started in a game folder. Modes:
//   start     report "shown NS CAMPAIGNS SINCE" once the window is first
//             shown (SINCE: nanoseconds since the process's first static
//             constructor), then quit
//   launch    once shown, click the first Cooperative campaign, report
//             "press NS" and press Launch (which ends the process)
//   forkexec  the same, but start the stub game with a plain fork and exec of
//             the same argument list, then end as the launch does
//   keys      once shown, open the mode rows and hold Down from the first row
//             to the last campaign: each auto-repeated press handled and the
//             window painted before the next, as key repeat at full speed
//             gives them; report "keys NS ROWS", the time of all and the rows
//             passed, then quit
//   keys-tree the same with the details panel not following: the tree's own
//             cost of a row change
//   poster    once shown, click the campaign row "Bench Poster" of an
//             add-on and paint the window; report "poster NS WIDTH", the
//             time from the click to the painted poster and its shown width,
//             then quit
//   install   once shown, install the files given after the mode as main
//             does for "Open with", the question answered with its install
//             button; report "install NS ADDONS", the time from the call to
//             the installed catalogue and the add-ons then in the game, then
//             quit
//   idle      once shown, active and reading controllers, wait SECONDS
//             (the next argument, default 60) and report "idle NS ATTACHED
//             INTERVAL": the process's CPU time in that span from
//             /proc/self/stat, the controllers attached and the reader's
//             timer interval, then quit
//   idle-pad  the same with one of SDL's virtual controllers attached
#include "benchapp.h"
#include "expectedarguments.h"
#include "gamepads.h"
#include "programicon.h"
#include "widget.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

static const char *mode = "start";
static int idleSeconds = 60;

// The process's user and system time from /proc/self/stat (utime and stime,
// the 14th and 15th fields, in clock ticks), in nanoseconds.
static long long processCpuNs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        std::fputs("bench: no /proc/self/stat\n", stderr);
        std::exit(2);
    }
    const QByteArray text = stat.read(4096);
    // The fields after the command's name, which may hold spaces: state first.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const long long ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000000000LL / sysconf(_SC_CLK_TCK);
}

// Calls `then` once `ready` holds, looking every 10 ms.
static void whenReady(QWidget *window, std::function<bool()> ready, std::function<void()> then)
{
    auto *look = new QTimer(window);
    QObject::connect(look, &QTimer::timeout, window, [look, ready, then] {
        if (!ready())
            return;
        look->deleteLater();
        then();
    });
    look->start(10);
}

// SDL as the window loads it, after its first paint: linked here, it would
// be loaded before the start-up figure's window is shown.
template<typename Function> static Function sdlFunction(const char *name)
{
    QLibrary library(QStringLiteral("SDL2-2.0"), 0);
    const auto function = reinterpret_cast<Function>(library.resolve(name));
    if (!function) {
        std::fprintf(stderr, "bench: no %s in SDL\n", name);
        std::exit(2);
    }
    return function;
}

static void measureIdle(QWidget *window)
{
    auto *gamepads = window->findChild<Gamepads *>(QStringLiteral("Gamepads"));
    const bool withPad = std::strcmp(mode, "idle-pad") == 0;
    // A controller plugged in: the reader starts as its device node starts
    // it (SDL's virtual controllers have none).
    if (withPad) {
        SDL_VirtualJoystickDesc description {};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        if (!gamepads->start()
            || sdlFunction<decltype(&SDL_JoystickAttachVirtualEx)>("SDL_JoystickAttachVirtualEx")(
                       &description)
                    < 0) {
            std::fputs("bench: no virtual controller\n", stderr);
            std::exit(2);
        }
    }
    whenReady(
            window,
            [=] { return gamepads->attached() == (withPad ? 1 : 0) && window->isActiveWindow(); },
            [=] {
                const long long start = processCpuNs();
                QTimer::singleShot(idleSeconds * 1000, window, [=] {
                    reportLine("idle", processCpuNs() - start, gamepads->attached(),
                               gamepads->pollInterval());
                    QCoreApplication::quit();
                });
            });
}

static int campaignCount(const QTreeWidget *tree)
{
    int count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        count += tree->topLevelItem(i)->childCount();
    return count;
}

static void forkExecStub()
{
    // The argument list Quorvane builds for a one-map Cooperative campaign
    // "bench01" with Normal and Random checked.
    const QByteArray program = QDir::current().absoluteFilePath("left4dead.exe").toLocal8Bit();
    QByteArrayList words;
    for (const QString &word : expectedGameArguments("normal", "coop", "bench01"))
        words.append(word.toLocal8Bit());
    std::vector<const char *> arguments = {program.constData()};
    for (const QByteArray &word : words)
        arguments.push_back(word.constData());
    arguments.push_back(nullptr);
    reportLine("press", monotonicNanoseconds());
    if (fork() == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(program.constData(), const_cast<char **>(arguments.data()));
        _exit(127);
    }
    std::exit(0);
}

static void press(QWidget *window)
{
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
    if (!row) {
        std::fputs("bench: no campaign to launch\n", stderr);
        std::exit(2);
    }
    tree->setCurrentItem(row);
    emit tree->itemClicked(row, 0);
    if (std::strcmp(mode, "forkexec") == 0)
        forkExecStub();
    reportLine("press", monotonicNanoseconds());
    window->findChild<QPushButton *>(QStringLiteral("LaunchButton"))->click();
    std::fputs("bench: Launch returned\n", stderr);
    std::exit(3);
}

static void holdDown(QWidget *window)
{
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    if (std::strcmp(mode, "keys-tree") == 0)
        QObject::disconnect(tree, SIGNAL(currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *)),
                            window, nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    tree->setFocus();
    QCoreApplication::processEvents();
    const QTreeWidgetItem *previous = tree->currentItem();
    long long rows = 0;
    const long long start = monotonicNanoseconds();
    for (;;) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), rows > 0);
        QCoreApplication::sendEvent(tree, &press);
        QCoreApplication::processEvents();
        if (tree->currentItem() == previous)
            break;
        previous = tree->currentItem();
        ++rows;
    }
    reportLine("keys", monotonicNanoseconds() - start, rows);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

static void clickPoster(QWidget *window)
{
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
    const QList<QTreeWidgetItem *> rows = tree->findItems(QStringLiteral("Bench Poster"),
                                                          Qt::MatchExactly | Qt::MatchRecursive);
    if (rows.isEmpty()) {
        std::fputs("bench: no campaign row Bench Poster\n", stderr);
        std::exit(2);
    }
    const long long start = monotonicNanoseconds();
    tree->setCurrentItem(rows.first());
    emit tree->itemClicked(rows.first(), 0);
    window->repaint();
    const long long end = monotonicNanoseconds();
    reportLine("poster", end - start,
               window->findChild<QLabel *>(QStringLiteral("CampaignImageLabel"))->pixmap().width());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

static QStringList offered;

static void install(Widget *window)
{
    // The question is a modal box of its own event loop: answered from there.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::AcceptRole) {
                answer.stop();
                button->click();
                return;
            }
        }
        std::fprintf(stderr, "bench: the install asked no question: %s\n", qPrintable(box->text()));
        std::exit(2);
    });
    answer.start(0);
    const long long start = monotonicNanoseconds();
    window->installOffered(offered);
    const long long end = monotonicNanoseconds();
    reportLine("install", end - start,
               QDir(QStringLiteral("left4dead/addons")).entryList(QDir::Files).size());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

static void onShown(QWidget *window)
{
    if (std::strcmp(mode, "install") == 0) {
        QTimer::singleShot(0, window, [window] { install(static_cast<Widget *>(window)); });
    } else if (std::strncmp(mode, "idle", 4) == 0) {
        QTimer::singleShot(0, window, [window] { measureIdle(window); });
    } else if (std::strcmp(mode, "poster") == 0) {
        QTimer::singleShot(0, window, [window] { clickPoster(window); });
    } else if (std::strncmp(mode, "keys", 4) == 0) {
        QTimer::singleShot(0, window, [window] { holdDown(window); });
    } else if (std::strcmp(mode, "start") == 0) {
        const long long now = monotonicNanoseconds();
        reportLine("shown", now,
                   campaignCount(window->findChild<QTreeWidget *>(QStringLiteral("CampaignList"))),
                   now - processStartNs);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        QTimer::singleShot(0, window, [window] { press(window); });
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1)
        mode = argv[1];
    if (argc > 2 && std::strncmp(mode, "idle", 4) == 0)
        idleSeconds = std::atoi(argv[2]);
    BenchApplication application(argc, argv);
    if (std::strcmp(mode, "install") == 0)
        offered = QCoreApplication::arguments().mid(2);
    setProgramIconOncePainted();
    Widget window;
    application.watch(&window, onShown);
    window.show();
    return application.exec();
}
