// SPDX-License-Identifier: MIT
// The details panel follows the tree's current row, whether a click or the
// keyboard moves it, so that Launch starts the row shown under its own mode's
// rules; Enter and a double-click start a row that names a map.
#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/widget_campaignrows.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

void Widget::followCurrentRow()
{
    QTreeWidget *tree = ui->CampaignList;
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    // Taking away a row's parent takes the current row without a word.
    connect(tree->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!ui->CampaignList->currentItem())
            showNoRow();
    });
}

bool Widget::eventFilter(QObject *watched, QEvent *event)
{
    QTreeWidget *tree = ui->CampaignList;
    // An input that moved nothing must not pass for the cause of a later
    // change: this runs once the tree has handled it.
    const auto forgetLater = [this] {
        QMetaObject::invokeMethod(
                this, [this] { treeInput = TreeInput::None; }, Qt::QueuedConnection);
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched != tree)
            break;
        if (const int key = static_cast<QKeyEvent *>(event)->key();
            key == Qt::Key_Return || key == Qt::Key_Enter) {
            startFromRow(tree->currentItem());
            return true;
        }
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            removeAddonOfRow(tree->currentItem());
            return true;
        }
        treeInput = TreeInput::Move;
        forgetLater();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == tree->viewport()) {
            treeInput = TreeInput::Press;
            rowShownByPress = nullptr;
        }
        break;
    case QEvent::MouseMove:
        // Dragging with the button held moves the current row too.
        if (watched == tree->viewport() && treeInput == TreeInput::None
            && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            treeInput = TreeInput::Move;
        break;
    case QEvent::MouseButtonRelease:
        if (watched == tree->viewport())
            forgetLater();
        break;
    default:
        break;
    }
    return false;
}

void Widget::on_CampaignList_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    const TreeInput input = std::exchange(treeInput, TreeInput::None);
    // A row that the tree made current on its own (the first row, as it takes
    // the focus; a removed row's neighbour) is shown as none: Launch must not
    // start a row that nobody chose or looked at.
    if (!current || input == TreeInput::None) {
        showNoRow();
        return;
    }
    if (input == TreeInput::Press) {
        // Before: a box shown on the press blocks the release, and its click.
        rowShownByPress = current;
        showRow(current, RowChoice::Click);
    } else {
        showRow(current, RowChoice::Move);
    }
}

void Widget::on_CampaignList_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    // The tree itself opens or closes a row without a map of its own.
    if (namesMap(item))
        ui->LaunchButton->click();
}

// Enter: what a double-click does, on the current row.
void Widget::startFromRow(QTreeWidgetItem *row)
{
    if (!row)
        return;
    if (namesMap(row))
        ui->LaunchButton->click();
    else
        row->setExpanded(!row->isExpanded());
}
