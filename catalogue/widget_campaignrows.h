// SPDX-License-Identifier: MIT
#ifndef QUORVANE_WIDGET_CAMPAIGNROWS_H
#define QUORVANE_WIDGET_CAMPAIGNROWS_H

#include "catalogue/launcherformat.h"

#include <Qt>

class QTreeWidgetItem;

// The data role, on column 0, of the rows that a mission file's campaign
// adds: the campaign's index in Widget's list of them. A map row's chapter
// is its place among its campaign row's children; a campaign row with one
// chapter is that chapter. Other rows hold nothing in it. Only this tells
// the rows apart: the panel, the mode rules and the launch read the texts.
inline constexpr int missionRole = Qt::UserRole;

// The mode that a row of the campaign tree is launched in and offers choices
// for: that of its top-level row, whose text names it. Any other text counts
// as Survival.
CampaignMode modeOfRow(const QTreeWidgetItem *row);

// Whether a row names a map of its own (column 4): a map row, or a campaign
// row with one map; a mode row and a campaign row of several maps do not.
bool namesMap(const QTreeWidgetItem *row);

#endif
