// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "catalogue/launcherformat.h"
#include "catalogue/mapsfolder.h"
#include "catalogue/picturefile.h"
#include "catalogue/widget_campaignrows.h"
#include "io/regularfile.h"

#include <QFile>

#include <QImageReader>

#include <utility>

// The picture in `path`, its format told by the content, not the name; an
// empty picture when there is none to read. The file may have changed since
// it was resolved, so it is opened as a regular file or not at all.
static QPixmap loadPicture(const QString &path)
{
    QFile file;
    if (path.isEmpty() || openRegularFile(file, path).kind != FileOpening::Opened)
        return QPixmap();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}

void Widget::on_CampaignList_itemClicked(QTreeWidgetItem *item, int)
{
    // A click that made the row current has shown it on the press.
    if (std::exchange(rowShownByPress, nullptr) != item)
        showRow(item, RowChoice::Click);
}

void Widget::showRow(QTreeWidgetItem *item, RowChoice choice)
{
    const QString name = item->text(0);
    if (modeOfRowText(name)) {
        ui->CampaignInformationLabel->setText(
                tr("Mode: ") + name + u'\n'
                + tr("Number of Campaigns: %1").arg(item->childCount()));
        ui->CampaignImageLabel->setText(tr("Select a map"));
        ui->LaunchButton->setEnabled(false);
    } else {
        // First, so that a failure below leaves Launch enabled.
        ui->LaunchButton->setEnabled(true);
        ui->CampaignInformationLabel->setText(tr("Creator: ") + item->text(1) + u'\n' + tr("URL: ")
                                              + item->text(2));
        const std::optional<QDir> maps = findMapsFolder(gameDir);
        if (maps) {
            mapsFolderMissingTold = false;
            const CatalogueMission *campaign = missionOfRow(item);
            ui->CampaignImageLabel->setPixmap(
                    campaign ? QPixmap::fromImage(missionPicture(item, *campaign))
                             : loadPicture(resolvePictureFile(*maps, item->text(3))));
        } else if (choice == RowChoice::Click || !mapsFolderMissingTold) {
            // Moving tells once until the folder is back: held, an arrow
            // key would bring a box on every row.
            mapsFolderMissingTold = true;
            showError(tr("Incorrect Left 4 Dead folder"));
        }
    }

    // The options the row's mode allows; a choice still allowed stays checked.
    const CampaignMode mode = modeOfRow(item);
    const bool infectedAllowed = mode == CampaignMode::Versus;
    const bool difficultyFree = mode == CampaignMode::Cooperative;
    ui->InfectedRadioButton->setEnabled(infectedAllowed);
    if (!infectedAllowed && ui->InfectedRadioButton->isChecked())
        ui->RandomRadioButton->setChecked(true);
    if (!difficultyFree && !ui->NormalRadioButton->isChecked())
        ui->NormalRadioButton->setChecked(true);
    ui->EasyRadioButton->setEnabled(difficultyFree);
    ui->AdvancedRadioButton->setEnabled(difficultyFree);
    ui->ImpossibleRadioButton->setEnabled(difficultyFree);
    tabToCheckedOptions();
}

// The picture of a mission file's row, read when first shown: a chapter's
// own where it has one, else the campaign's poster, fitted to the label.
QImage Widget::missionPicture(const QTreeWidgetItem *row, const CatalogueMission &campaign)
{
    int chapter = -1;
    if (row->parent() && row->parent()->parent())
        chapter = row->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(row));
    else if (namesMap(row))
        chapter = 0; // a campaign row of one chapter is that chapter
    const QString name = menuPictureName(campaign.mission, modeOfRow(row), chapter);
    const QString key = campaign.pack + u'\n' + name;
    if (const QImage *shown = missionPictures.object(key))
        return *shown;
    QList<PictureSource> sources;
    if (!campaign.pack.isEmpty())
        sources.append({PictureSource::Pack, campaign.pack});
    sources += gamePictures;
    const QSize box = ui->CampaignImageLabel->size();
    const QImage picture = fittedPicture(readMenuPicture(name, sources, box).image, box);
    missionPictures.insert(key, new QImage(picture), qMax(qsizetype(1), picture.sizeInBytes()));
    return picture;
}

// The panel as at the start, for a current row that nobody chose.
void Widget::showNoRow()
{
    ui->CampaignInformationLabel->clear();
    ui->CampaignImageLabel->setText(tr("Select a map"));
    ui->LaunchButton->setEnabled(false);
}

// Tab enters each option group at its checked button, where the arrow keys
// go on from. Qt's own stop is the button that last had the focus, which a
// mode rule may since have unchecked or disabled.
void Widget::tabToCheckedOptions()
{
    for (const QGroupBox *group : {ui->DifficultyGroupBox, ui->CharacterGroupBox}) {
        for (QRadioButton *option : group->findChildren<QRadioButton *>())
            option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}
