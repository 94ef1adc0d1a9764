#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/launcherformat.h"
#include "catalogue/mapsfolder.h"

#include <QFile>

void Widget::loadCampaigns()
{
    ui->CampaignList->clear();
    const auto addModeRow = [this](CampaignMode mode) {
        auto *row = new QTreeWidgetItem(QStringList(modeRowText(mode)));
        ui->CampaignList->addTopLevelItem(row);
        return row;
    };
    cooperativeItem = addModeRow(CampaignMode::Cooperative);
    versusItem = addModeRow(CampaignMode::Versus);
    survivalItem = addModeRow(CampaignMode::Survival);

    const std::optional<QDir> maps = findMapsFolder(gameDir);
    if (!maps) {
        showError(tr("Incorrect Left 4 Dead folder"));
        return;
    }
    const QFileInfoList entries = listLauncherEntries(*maps);
    if (entries.isEmpty()) {
        showError(tr("No Launcher files found"));
        return;
    }
    for (const QFileInfo &entry : entries) {
        if (isLauncherFile(entry))
            readLauncherFile(entry.absoluteFilePath());
    }
}

void Widget::readLauncherFile(const QString &path)
{
    // Carriage returns are dropped by the parser, so no text mode is needed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const LauncherReading reading = readLauncher(file);
    const auto *campaign = std::get_if<LauncherCampaign>(&reading);
    if (!campaign)
        return;

    const QStringList shared = {campaign->creator, campaign->webAddress, campaign->pictureFile};
    QStringList columns = QStringList(campaign->name) + shared;
    if (campaign->maps.size() == 1)
        columns.append(campaign->maps.first().name);
    auto *campaignRow = new QTreeWidgetItem(columns);
    if (campaign->maps.size() > 1) {
        QList<QTreeWidgetItem *> mapRows;
        mapRows.reserve(campaign->maps.size());
        for (const MapPair &map : campaign->maps)
            mapRows.append(
                    new QTreeWidgetItem(QStringList(map.title) + shared + QStringList(map.name)));
        campaignRow->addChildren(mapRows);
    }

    QTreeWidgetItem *modeRow = survivalItem;
    if (campaign->mode == CampaignMode::Cooperative)
        modeRow = cooperativeItem;
    else if (campaign->mode == CampaignMode::Versus)
        modeRow = versusItem;
    modeRow->addChild(campaignRow);
}
