// SPDX-License-Identifier: MIT
#ifndef QUORVANE_WIDGET_H
#define QUORVANE_WIDGET_H

#include "game/steamlaunch.h"

#include <QDir>
#include <QWidget>

#include <optional>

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

private slots:
    void on_CampaignList_itemClicked(QTreeWidgetItem *item, int column);
    void on_LaunchButton_clicked();

private:
    void locateGameFolder();
    void loadCampaigns();
    void readLauncherFile(const QString &path);
    void showError(const QString &text);

    WidgetClassForm *ui;
    QDir gameDir;
    QTreeWidgetItem *cooperativeItem = nullptr;
    QTreeWidgetItem *versusItem = nullptr;
    QTreeWidgetItem *survivalItem = nullptr;
    // The client of the Steam root where the game was found, for a launch
    // through Steam; none for the working folder.
    std::optional<SteamClient> gameClient;
};

#endif
