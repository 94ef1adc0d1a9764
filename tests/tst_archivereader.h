// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_ARCHIVEREADER_H
#define QUORVANE_TST_ARCHIVEREADER_H

#include "io/archivereader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// One archive read to its end: an entry a line, "KIND SIZE PATH" as bsdtar
// -tv shows them (tests/archives/make-samples.py), and the data of them all.
struct ArchiveReading
{
    QStringList lines;
    QByteArray data; // at most the limit
    qint64 bytes = 0; // all that was read
    QString error;
    int entries = 0;
};

// The archive at `path` read by the reader, each entry's data in blocks of
// `blockSize` when `withData`, else left unread; at most `dataLimit` bytes
// of data kept.
ArchiveReading readArchive(const QString &path, bool withData, qint64 blockSize = 4096,
                           qint64 dataLimit = 64 * 1024 * 1024);

// The sample made by make-samples.py of that name.
QString sample(const QString &name);

// The samples whose names are stored in no encoding that the archive says,
// which each platform reads its own way: their rows are the platform parts'.
QStringList samplesOfUnsaidEncoding();

class ArchiveReaderTest : public QObject
{
    Q_OBJECT

protected slots:
    void matchesBsdtar_data();
    void notAFile_data();

private slots:
    void matchesBsdtar();
    void readsInBlocksOfAnySize_data();
    void readsInBlocksOfAnySize();
    void entriesAsStored_data();
    void entriesAsStored();
    void namesDecoded_data();
    void namesDecoded();
    void encryptedEntries_data();
    void encryptedEntries();
    void encryptedHeaders_data();
    void encryptedHeaders();
    void failures_data();
    void failures();
    void hugeDeclaredSize();
    void understatedSize();
    void consumedCountsStoredBytes();
    void archivesInsideAnArchive();
    void damagedArchiveInsideAnArchive();
    void notAFile();
    void emptyFile();
    void readWithoutAnEntry();
    void opensAgain();

protected:
    // A row of matchesBsdtar for the sample `name`.
    static void addBsdtarRow(const QString &name);
};

#endif
