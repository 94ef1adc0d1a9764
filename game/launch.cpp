// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/campaignrows.h"
#include "game/gamearguments.h"
#include "game/steamlaunch.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// One button of each box is always checked; the first checked one counts.
static Difficulty checkedDifficulty(const WidgetClassForm &form)
{
    if (form.EasyRadioButton->isChecked())
        return Difficulty::Easy;
    if (form.NormalRadioButton->isChecked())
        return Difficulty::Normal;
    if (form.AdvancedRadioButton->isChecked())
        return Difficulty::Advanced;
    return Difficulty::Impossible;
}

static Character checkedCharacter(const WidgetClassForm &form)
{
    if (form.RandomRadioButton->isChecked())
        return Character::Random;
    if (form.BillRadioButton->isChecked())
        return Character::Bill;
    if (form.FrancisRadioButton->isChecked())
        return Character::Francis;
    if (form.LouisRadioButton->isChecked())
        return Character::Louis;
    if (form.ZoeyRadioButton->isChecked())
        return Character::Zoey;
    return Character::Infected;
}

void Widget::on_LaunchButton_clicked()
{
    // A row without a map name launches its first child, one step down only.
    QTreeWidgetItem *launchRow = ui->CampaignList->currentItem();
    if (launchRow && launchRow->text(4).isEmpty())
        launchRow = launchRow->child(0);
    // A mode row without campaigns, made current with the keyboard, has nothing to launch.
    if (!launchRow)
        return;

    QString program = gameDir.absoluteFilePath(QStringLiteral("left4dead.exe"));
    QStringList arguments = gameArguments(launchRow->text(4), modeOfRow(launchRow),
                                          checkedDifficulty(*ui), checkedCharacter(*ui));
    QProcess game;
#ifndef Q_OS_WIN
    // Left 4 Dead is a Windows program: here the Steam client runs it.
    if (isWindowsProgram(program)) {
        const std::optional<ProgramCall> steam = steamLaunchCall(
                gameClient,
                [](const QString &name) { return QStandardPaths::findExecutable(name); },
                arguments);
        if (!steam) {
            showError(tr("Left 4 Dead starts through Steam, which was not found: install the "
                         "Steam client, then press Launch again."));
            return;
        }
        program = steam->program;
        arguments = steam->arguments;
    }
    // A session of its own: the hang-up of the terminal we were started from
    // ends neither the game nor the client.
    game.setChildProcessModifier([] { ::setsid(); });
#endif
    game.setProgram(program);
    game.setArguments(arguments);
    // Off our pipes, the game outlives us: a write to a pipe whose reader has
    // ended would kill it. Working folder and environment are ours.
    game.setStandardInputFile(QProcess::nullDevice());
    game.setStandardOutputFile(QProcess::nullDevice());
    game.setStandardErrorFile(QProcess::nullDevice());
    // One fork, where a detached start forks twice: a fork copies the whole
    // window's memory map. The result of the wait goes unreported, and the
    // object is never destroyed, so nothing stops the game when we end.
    game.start();
    game.waitForStarted(1000);
    std::exit(0);
}
