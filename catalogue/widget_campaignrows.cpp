// SPDX-License-Identifier: MIT
#include "widget_campaignrows.h"

#include <QTreeWidgetItem>

CampaignMode modeOfRow(const QTreeWidgetItem *row)
{
    while (row->parent())
        row = row->parent();
    return modeOfRowText(row->text(0)).value_or(CampaignMode::Survival);
}

bool namesMap(const QTreeWidgetItem *row)
{
    return !row->text(4).isEmpty();
}
