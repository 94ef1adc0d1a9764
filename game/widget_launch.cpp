// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/widget_campaignrows.h"
#include "game/gamearguments.h"
#include "game/startgame.h"

#include <QStandardPaths>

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
    // No current row, or a mode row without campaigns: nothing to launch. The
    // button is disabled on both; the slot keeps its guard all the same.
    if (!launchRow)
        return;

    // Relative to the working folder when the game lies there: its absolute
    // path in Qt's text is lossy when the folder's name is not valid UTF-8.
    const std::optional<ProgramCall> call = gameStartCall(
            gameDir.filePath(QStringLiteral("left4dead.exe")), gameClient,
            [](const QString &name) { return QStandardPaths::findExecutable(name); },
            gameArguments(launchRow->text(4), modeOfRow(launchRow), checkedDifficulty(*ui),
                          checkedCharacter(*ui)));
    if (!call) {
        showError(tr("Left 4 Dead starts through Steam, which was not found: install the "
                     "Steam client, then press Launch again."));
        return;
    }
    startGame(*call);
    std::exit(0);
}
