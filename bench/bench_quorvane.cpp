// SPDX-License-Identifier: MIT
// Quorvane as `main` runs it, reporting monotonic timestamps to the bench
// runner, started in a game folder. Modes:
//   start     report "shown NS CAMPAIGNS" once the window is first shown, then quit
//   launch    once shown, click the first Cooperative campaign, report
//             "press NS" and press Launch (which ends the process)
//   forkexec  the same, but start the stub game with a plain fork and exec of
//             the same argument list, then end as the launch does
#include "benchapp.h"
#include "widget.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

static const char *mode = "start";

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
    const char *arguments[] = {program.constData(),
                               "-game",
                               "left4dead",
                               "-console",
                               "-novid",
                               "+mp_disable_autokick",
                               "1",
                               "+z_difficulty",
                               "normal",
                               "+mp_gamemode",
                               "coop",
                               "+map",
                               "bench01",
                               nullptr};
    reportLine("press", monotonicNanoseconds());
    if (fork() == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(program.constData(), const_cast<char **>(arguments));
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

static void onShown(QWidget *window)
{
    if (std::strcmp(mode, "start") == 0) {
        reportLine("shown", monotonicNanoseconds(),
                   campaignCount(window->findChild<QTreeWidget *>(QStringLiteral("CampaignList"))));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        QTimer::singleShot(0, window, [window] { press(window); });
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1)
        mode = argv[1];
    BenchApplication application(argc, argv);
    Widget window;
    application.watch(&window, onShown);
    window.show();
    return application.exec();
}
