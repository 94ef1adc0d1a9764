// SPDX-License-Identifier: MIT
#ifndef QUORVANE_WIDGET_H
#define QUORVANE_WIDGET_H

#include "catalogue/missionsources.h"
#include "catalogue/posters.h"
#include "game/steamlaunch.h"
#include "io/padinput.h"

#include <QCache>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <optional>

class QGroupBox;
class QTreeWidgetItem;
class WidgetClassForm;

// The main window. Every operation of the program is a member, spread over
// app/, catalogue/ and game/ by subject.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // The campaign that a mission file gave the row `row` belongs to; null
    // for a launcher file's rows and the mode rows.
    const CatalogueMission *missionOfRow(const QTreeWidgetItem *row) const;

    // Installs the campaigns in the downloaded files and folders at `paths`
    // (packs, archives, unpacked folders) into the game, after one question;
    // then reads the catalogue again and shows the first one's row.
    void installOffered(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Notes the tree's own input before the tree handles it, and takes Enter.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_CampaignList_itemClicked(QTreeWidgetItem *item, int column);
    void on_LaunchButton_clicked();
    void on_CampaignList_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_CampaignList_itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    // The tree's input being handled, which may make another row current.
    enum class TreeInput { None, Move, Press };
    // How a row came to be shown: a click always tells of a missing maps
    // folder, a move once until the folder is back.
    enum class RowChoice { Click, Move };

    void locateGameFolder();
    void loadCampaigns();
    // Adds the rows of the launcher file at `path`; texts that `sharedTexts`
    // holds already are shared with earlier rows.
    void readLauncherFile(const QString &path, QSet<QString> &sharedTexts);
    void readMissionCampaigns();
    QTreeWidgetItem *modeItem(CampaignMode mode) const;
    void showError(const QString &text);
    void followCurrentRow();
    void showRow(QTreeWidgetItem *row, RowChoice choice);
    void showNoRow();
    void tabToCheckedOptions();
    void startFromRow(QTreeWidgetItem *row);
    QImage missionPicture(const QTreeWidgetItem *row, const CatalogueMission &campaign);
    void showInstalled(const QString &title);
    void removeAddonOfRow(const QTreeWidgetItem *row);
    bool asked(const QString &action, const QString &text, const QString &details);
    void followGamepads();
    void answerGamepad(PadAction action);
    void clickNextOption(QGroupBox *group);

    WidgetClassForm *ui;
    QDir gameDir;
    QTreeWidgetItem *cooperativeItem = nullptr;
    QTreeWidgetItem *versusItem = nullptr;
    QTreeWidgetItem *survivalItem = nullptr;
    // The campaigns of mission files, in the catalogue's order; each of
    // their rows holds its index in missionRole. Where a campaign's poster
    // and chapter pictures are to be found lies here.
    QList<CatalogueMission> missionCampaigns;
    // The game's own sources of pictures, in its search order.
    QList<PictureSource> gamePictures;
    // The pictures of mission rows shown lately, as shown (at most the
    // picture label's size), by the campaign's pack and the name: bounded by
    // their bytes, some 16 pictures of the label's full size (12 MB).
    QCache<QString, QImage> missionPictures {16 * 375 * 500 * 4};
    // The client of the Steam root where the game was found, for a launch
    // through Steam; none for the working folder.
    std::optional<SteamClient> gameClient;
    // The language the game runs in, whose texts give the missions' titles.
    QString gameLanguage;
    TreeInput treeInput = TreeInput::None;
    // The row that the press being handled made current and showed, so
    // that the click it ends in does not show it again.
    QTreeWidgetItem *rowShownByPress = nullptr;
    bool mapsFolderMissingTold = false;
};

#endif
