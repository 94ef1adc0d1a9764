// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/launcherformat.h"
#include "catalogue/mapsfolder.h"
#include "catalogue/widget_campaignrows.h"

#include <QSet>

void Widget::loadCampaigns()
{
    ui->CampaignList->clear();
    missionCampaigns.clear();
    cooperativeItem = new QTreeWidgetItem(QStringList(modeRowText(CampaignMode::Cooperative)));
    versusItem = new QTreeWidgetItem(QStringList(modeRowText(CampaignMode::Versus)));
    survivalItem = new QTreeWidgetItem(QStringList(modeRowText(CampaignMode::Survival)));

    const std::optional<QDir> maps = findMapsFolder(gameDir);
    bool launcherEntries = false;
    if (maps) {
        QList<LauncherEntry> entries = listLauncherEntries(*maps);
        launcherEntries = !entries.isEmpty();
        // Each entry is let go once read, its room left to the rows. Its
        // path is the maps folder's, computed once, and its name. The maps
        // folder's path stays relative when the game is the working folder:
        // the absolute one in Qt's text is lossy when a folder's name is not
        // valid UTF-8.
        const QString folder = maps->path() + u'/';
        QSet<QString> sharedTexts;
        while (!entries.isEmpty()) {
            const LauncherEntry entry = entries.takeFirst();
            // The listed type spares opening what is plainly no file; the
            // opening checks again, as the entry may have changed since.
            if (entry.file)
                readLauncherFile(folder + entry.name, sharedTexts);
        }
    }
    // Without a maps folder the game's own campaigns and the add-ons are
    // still there.
    readMissionCampaigns();

    // The mode rows join the tree once their campaigns are in: campaigns
    // appended one by one to rows already in the tree take a quarter more
    // memory beside the rows (10,000 files: +37 MiB against +29 MiB). Nothing
    // can look at the tree in between, and the rows are in it before any
    // message.
    ui->CampaignList->addTopLevelItems({cooperativeItem, versusItem, survivalItem});
    if (!maps)
        showError(tr("Incorrect Left 4 Dead folder"));
    else if (!launcherEntries && missionCampaigns.isEmpty())
        showError(tr("No Launcher files found"));
}

QTreeWidgetItem *Widget::modeItem(CampaignMode mode) const
{
    if (mode == CampaignMode::Cooperative)
        return cooperativeItem;
    if (mode == CampaignMode::Versus)
        return versusItem;
    return survivalItem;
}

// Rows are made as copies of blank rows, given their texts: copies share
// what they hold alike, here the per-column data of roles other than the
// text, and the creator and web address of the campaign. Made from a list of
// texts, each row would hold its own (10,000 files: +46 MiB against +29 MiB,
// and a sixth more time).
static const QTreeWidgetItem &blankCampaignRow()
{
    static const QTreeWidgetItem blank(QStringList(4, QString()));
    return blank;
}

static const QTreeWidgetItem &blankMapRow()
{
    static const QTreeWidgetItem blank(QStringList(5, QString()));
    return blank;
}

// A copy of `model` with texts in its first columns.
static QTreeWidgetItem *rowWithTexts(const QTreeWidgetItem &model, const QStringList &texts)
{
    auto *row = new QTreeWidgetItem(model);
    for (int column = 0; column < texts.size(); ++column)
        row->setText(column, texts[column]);
    return row;
}

// A copy of `model` with a title in column 0 and a map name in column 4.
static QTreeWidgetItem *mapRow(const QTreeWidgetItem &model, const QString &title,
                               const QString &mapName)
{
    auto *row = new QTreeWidgetItem(model);
    row->setText(0, title);
    row->setText(4, mapName);
    return row;
}

// The copy of `text` that `texts` holds, `text` itself the first time.
static QString sharedText(QSet<QString> &texts, const QString &text)
{
    return *texts.insert(text);
}

void Widget::readLauncherFile(const QString &path, QSet<QString> &sharedTexts)
{
    const std::optional<LauncherReading> reading = readLauncherAt(path);
    const auto *campaign = reading ? std::get_if<LauncherCampaign>(&*reading) : nullptr;
    if (!campaign)
        return;

    // Texts that several files tend to repeat, a creator and map titles such
    // as "Chapter 1", are held once for all their rows (10,000 files: +25
    // MiB against +29 MiB, and 4 % less time).
    const QString creator = sharedText(sharedTexts, campaign->creator);
    QTreeWidgetItem mapRowModel(blankMapRow());
    mapRowModel.setText(1, creator);
    mapRowModel.setText(2, campaign->webAddress);
    mapRowModel.setText(3, campaign->pictureFile);
    QTreeWidgetItem *campaignRow = nullptr;
    if (campaign->maps.size() == 1) {
        campaignRow = mapRow(mapRowModel, campaign->name, campaign->maps.first().name);
    } else {
        campaignRow = rowWithTexts(
                blankCampaignRow(),
                {campaign->name, creator, campaign->webAddress, campaign->pictureFile});
        QList<QTreeWidgetItem *> mapRows;
        mapRows.reserve(campaign->maps.size());
        for (const MapPair &map : campaign->maps)
            mapRows.append(mapRow(mapRowModel, sharedText(sharedTexts, map.title), map.name));
        campaignRow->addChildren(mapRows);
    }
    modeItem(campaign->mode)->addChild(campaignRow);
}

void Widget::readMissionCampaigns()
{
    const GameContent content = readGameContent(gameDir, PackEntries::Missions, gameLanguage);
    missionCampaigns = catalogueMissions(content);
    gamePictures = gamePictureSources(content);
    missionPictures.clear();
    for (qsizetype index = 0; index < missionCampaigns.size(); ++index) {
        const CatalogueMission &campaign = missionCampaigns.at(index);
        // Column 3, a launcher file's picture name, stays empty: a mission
        // names a poster of the game's own kind instead.
        QTreeWidgetItem mapRowModel(blankMapRow());
        mapRowModel.setText(1, campaign.mission.author);
        mapRowModel.setText(2, campaign.mission.website);
        mapRowModel.setData(0, missionRole, int(index));
        QTreeWidgetItem campaignRowModel(blankCampaignRow());
        campaignRowModel.setData(0, missionRole, int(index));
        // Each mode's block names its own maps.
        for (qsizetype m = 0; m < campaign.mission.modes.size(); ++m) {
            const MissionMode &mode = campaign.mission.modes.at(m);
            QTreeWidgetItem *campaignRow = nullptr;
            if (mode.chapters.size() == 1) {
                campaignRow = mapRow(mapRowModel, campaign.title, mode.chapters.first().map);
            } else {
                campaignRow = rowWithTexts(
                        campaignRowModel,
                        {campaign.title, campaign.mission.author, campaign.mission.website});
                QList<QTreeWidgetItem *> mapRows;
                mapRows.reserve(mode.chapters.size());
                for (qsizetype c = 0; c < mode.chapters.size(); ++c)
                    mapRows.append(mapRow(mapRowModel, campaign.chapterTitles.at(m).at(c),
                                          mode.chapters.at(c).map));
                campaignRow->addChildren(mapRows);
            }
            modeItem(mode.mode)->addChild(campaignRow);
        }
    }
}

const CatalogueMission *Widget::missionOfRow(const QTreeWidgetItem *row) const
{
    const QVariant index = row->data(0, missionRole);
    return index.isValid() ? &missionCampaigns.at(index.toInt()) : nullptr;
}
