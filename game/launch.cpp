#include "widget.h"
#include "widgetclassform.h"

#include "game/gamearguments.h"

#include <QProcess>

#include <cstdlib>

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
    const QTreeWidgetItem *modeRow = launchRow;
    while (modeRow->parent())
        modeRow = modeRow->parent();

    QProcess game;
    game.setProgram(gameDir.absoluteFilePath(QStringLiteral("left4dead.exe")));
    game.setArguments(gameArguments(launchRow->text(4), modeRow->text(0), checkedDifficulty(*ui),
                                    checkedCharacter(*ui)));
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
