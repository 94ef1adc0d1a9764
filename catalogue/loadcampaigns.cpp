#include "widget.h"
#include "widgetclassform.h"

void Widget::loadCampaigns()
{
    ui->CampaignList->clear();
    cooperativeItem = new QTreeWidgetItem(QStringList(QStringLiteral("Cooperative")));
    ui->CampaignList->addTopLevelItem(cooperativeItem);
    versusItem = new QTreeWidgetItem(QStringList(QStringLiteral("Versus")));
    ui->CampaignList->addTopLevelItem(versusItem);
    survivalItem = new QTreeWidgetItem(QStringList(QStringLiteral("Survival")));
    ui->CampaignList->addTopLevelItem(survivalItem);
}

void Widget::readLauncherFile(const QString &) { }
