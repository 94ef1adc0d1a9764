/*
 * Takes a clicked tree item and column, and does nothing with either.
 */
#include "widget.h"
#include "widgetclassform.h"

void Widget::on_CampaignList_itemClicked(QTreeWidgetItem *, int) { }
