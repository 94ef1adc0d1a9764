// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_INSTALLING_H
#define QUORVANE_TST_INSTALLING_H

#include "game/install.h"
#include "game/offer.h"

#include "coresupport.h"
#include "missionsupport.h"

#include <QBuffer>
#include <QObject>

// An offer held in memory; the entry `failAt` cannot be read, the data of
// `overflowAt` is longer than its entry says, that of `shortAt` shorter.
class MemoryOffer : public OfferReader
{
public:
    QList<OfferedEntry> offered;
    QList<QByteArray> data;
    qsizetype failAt = -1;
    qsizetype overflowAt = -1;
    qsizetype shortAt = -1;

    const QList<OfferedEntry> &entries() const override { return offered; }
    void add(const QString &path, const QByteArray &bytes)
    {
        offered.append({path, OfferedKind::File, bytes.size()});
        data.append(bytes);
    }
    bool read(const QList<qsizetype> &wanted, ReadCheck,
              const std::function<bool(qsizetype entry, QIODevice &data)> &each) override
    {
        for (const qsizetype entry : wanted) {
            if (entry == failAt) {
                failed = true;
                return false;
            }
            QByteArray bytes = data.at(entry);
            if (entry == overflowAt)
                bytes += "more";
            if (entry == shortAt)
                bytes.chop(1);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            if (!each(entry, buffer))
                return true;
        }
        return true;
    }
    QString error() const override
    {
        return failed ? QStringLiteral("entry %1 is damaged").arg(failAt) : QString();
    }
    bool failed = false;
};

// Plans, prepares and runs the install of `offer` into `game`.
struct Installed
{
    PreparedInstall prepared;
    InstallResult result;
};

inline Installed install(const QString &game, OfferReader &offer,
                         const InstallProgress &progress = {})
{
    QString error;
    const QHash<qsizetype, EntryContents> contents
            = readOfferContents(offer, entriesToRead(offer.entries()), &error);
    if (!error.isEmpty())
        qFatal("the offer's contents could not be read: %s", qPrintable(error));
    const InstallPlan plan = planInstall(offer.entries(), contents);
    Installed installed;
    installed.prepared = prepareInstall(game, plan, offer, gamePackFiles(game));
    installed.result = runInstall({{&installed.prepared, &offer}}, progress);
    return installed;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class InstallingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addonFromADroppedFolder();
    void addonInAStream();
    void looseContentFromADroppedFolder();
    void looseContentInTheFoldersThere();
    void sameBytesSkippedOtherBytesToTheTrash();
    void theGamesOwnFilesStay();
    void failuresLeaveTheFolderAsItWas_data();
    void failuresLeaveTheFolderAsItWas();
    void packFilesAreItsParts();
    void archivesOfOtherTools_data();
    void archivesOfOtherTools();
    void rarReadAsAnyArchive();
    void addonsInArchives_data();
    void addonsInArchives();
    void refusedArchives_data();
    void refusedArchives();

protected:
    TemporaryFolder data; // the user's data folder, with the trash
};

#endif
