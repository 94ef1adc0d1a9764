// SPDX-License-Identifier: MIT
// A game controller drives the window as the keys and clicks do: its moves
// and A and B reach the tree, or the box shown, as the keys they stand for;
// X and Y click the next enabled option, Start the Launch button. Nothing
// reaches a window that is not the active one.
#include "widget.h"
#include "widgetclassform.h"

#include "gamepads.h"

#include <QApplication>
#include <QKeyEvent>

void Widget::followGamepads()
{
    auto *gamepads = new Gamepads(this);
    gamepads->setObjectName(QStringLiteral("Gamepads"));
    // Queued, so that a box that an action opens runs its own loop after the
    // controllers' reading, whose timer then answers the box too.
    connect(gamepads, &Gamepads::action, this, &Widget::answerGamepad, Qt::QueuedConnection);
    gamepads->startOncePainted();
}

// Presses and lets go `key` on `target`, as the keyboard does with its focus there.
static void pressKey(QWidget *target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void Widget::answerGamepad(PadAction action)
{
    if (QWidget *box = QApplication::activeModalWidget()) {
        // Enter presses a box's default button, Escape its escape button.
        if (QApplication::activeWindow() != box || box->parentWidget() != this)
            return;
        if (action == PadAction::Accept)
            pressKey(box, Qt::Key_Return);
        else if (action == PadAction::Back)
            pressKey(box, Qt::Key_Escape);
        return;
    }
    if (!isActiveWindow())
        return;
    QTreeWidget *tree = ui->CampaignList;
    switch (action) {
    case PadAction::Up:
        pressKey(tree, Qt::Key_Up);
        break;
    case PadAction::Down:
        pressKey(tree, Qt::Key_Down);
        break;
    case PadAction::Left:
    // Left closes an open row, or moves to the row's parent.
    case PadAction::Back:
        pressKey(tree, Qt::Key_Left);
        break;
    case PadAction::Right:
        pressKey(tree, Qt::Key_Right);
        break;
    case PadAction::Accept:
        pressKey(tree, Qt::Key_Return);
        break;
    case PadAction::NextDifficulty:
        clickNextOption(ui->DifficultyGroupBox);
        break;
    case PadAction::NextCharacter:
        clickNextOption(ui->CharacterGroupBox);
        break;
    case PadAction::Launch:
        if (ui->LaunchButton->isEnabled())
            ui->LaunchButton->click();
        break;
    }
}

// Clicks the enabled option of `group` after the checked one, in the order
// the options are read on screen.
void Widget::clickNextOption(QGroupBox *group)
{
    const QList<QRadioButton *> options
            = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QPoint> positions;
    for (const QRadioButton *option : options)
        positions.append(option->pos());
    QList<bool> enabled;
    int checked = -1;
    const QList<int> order = readingOrder(positions);
    for (const int index : order) {
        if (options[index]->isChecked())
            checked = static_cast<int>(enabled.size());
        enabled.append(options[index]->isEnabled());
    }
    const std::optional<int> next = nextEnabledOption(enabled, checked);
    if (next && *next != checked)
        options[order[*next]]->click();
}
