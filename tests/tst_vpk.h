// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_VPK_H
#define QUORVANE_TST_VPK_H

#include "formats/vpk.h"
#include "vpkpack.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

Q_DECLARE_METATYPE(VpkPackFile)
Q_DECLARE_METATYPE(VpkFault)

// What each path of `files` reads as: the first file of a name listed twice.
QMap<QString, QByteArray> expectedContents(const QList<VpkPackFile> &files);

// Every file of the pack at `path` as Quorvane reads it; a failure's reason
// in `error`.
QMap<QString, QByteArray> readContents(const QString &path, QString &error);

class VpkTest : public QObject
{
    Q_OBJECT

protected slots:
    void readsGoodPacks_data();
    void rejectsBadPacks_data();
    void packCutAtEveryByte_data();
    void treeCutAtEveryByte_data();
    void dropsUnsafeNames_data();
    void archivePaths_data();
    void badArchiveFailsItsFilesOnly_data();
    void dataOutsideItsFile_data();
    void packThatIsNotAFile_data();

private slots:
    void readsGoodPacks();
    void rejectsBadPacks();
    void packCutAtEveryByte();
    void treeCutAtEveryByte();
    void dropsUnsafeNames();
    void dropsNamesThatAreNotUtf8();
    void firstOfARepeatedNameWins();
    void findsNamesIgnoringCase();
    void keepsOnlyTheFoldersAsked();
    void archivePaths();
    void badArchiveFailsItsFilesOnly();
    void dataOutsideItsFile();
    void singleFilePackHasNoArchives();
    void fileBound();
    void packThatIsNotAFile();
    void sparseGiants();
    void sixtyThousandEntries();
    void fuzzSeedsArePacks();

protected:
    // The rows of readsGoodPacks.
    static void addGoodPacks();
};

#endif
