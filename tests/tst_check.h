// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_CHECK_H
#define QUORVANE_TST_CHECK_H

#include "checkreport.h"

#include "game/gamefolder.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

Q_DECLARE_METATYPE(CheckVerdict)

// The start of a Versus campaign "Harbor Run" with the picture harbor_run.jpg.
extern const QString harborRun;
// The first lines of the report of t.launcher, withPicture's campaign.
extern const QString accepted;
extern const QString oneMapRow;

// A cooperative campaign "A" with one map and `picture` as its picture file.
QByteArray withPicture(const QByteArray &picture);

// The report of withPicture(picture) when the launcher refuses the picture.
QStringList refused(const QString &picture, const QString &reason);

struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

// quorvane-check's command run in this process with `arguments`.
CommandRun runCommand(const QStringList &arguments);

// A search of the game with paths in Windows form, forward slashes as Qt's.
GameSearch windowsStyleSearch();

class CheckTest : public QObject
{
    Q_OBJECT

protected slots:
    void report_data();
    void tooLargeIsRejectedUnread_data();
    void arguments_data();
    void program_data();
    void packsMissionsAndGameFolders_data();
    void picturesOfAPack_data();

private slots:
    void report();
    void missingFileIsSkipped();
    void tooLargeIsRejectedUnread();
    void folderWithoutLauncherFiles();
    void gameLinesWithNativeSeparators();
    void arguments();
    void program();
    void packsMissionsAndGameFolders();
    void gameFolderInItsLanguage();
    void picturesOfAPack();
    void installPlan();
    void archiveAloneIsReadAsADownload();
};

#endif
