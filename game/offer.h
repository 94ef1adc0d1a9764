// SPDX-License-Identifier: MIT
#ifndef QUORVANE_OFFER_H
#define QUORVANE_OFFER_H

#include "game/install.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What is offered for installing, read for the plan and the install: dropped
// files and folders here.

// Dropped files or one dropped folder: a file's entry is named by the file's
// name, a folder's entries "<its name>/<the path below it>". Links are
// listed, never followed; only regular files are read, opened without
// blocking.
class LocalOffer : public OfferReader
{
public:
    explicit LocalOffer(const QStringList &paths);
    const QList<OfferedEntry> &entries() const override { return offered; }
    QString localPath(qsizetype entry) const override { return files.at(entry); }
    bool read(const QList<qsizetype> &wanted, ReadCheck check,
              const std::function<bool(qsizetype entry, QIODevice &data)> &each) override;
    QString error() const override { return failure; }

private:
    void add(const QString &path, const QString &name);
    QList<OfferedEntry> offered;
    QStringList files;
    QString failure;
};

// The title of the add-on that the pack whose data `device` reads is, as the
// catalogue reads an add-on: its first mission file in name order that the
// mission reader takes, its data in the pack itself. Nothing when it is none.
// The device is read on, never back: an archive's entry does.
std::optional<QString> streamedAddonTitle(QIODevice &device, const QString &name);

// What planInstall needs of the `wanted` entries of `offer` (entriesToRead):
// a pack's title, by its file where it is one (so that the numbered archives
// of a pack in parts count), else by its data; a text file's first bytes.
// Sets `error` when the offer could not be read.
QHash<qsizetype, EntryContents> readOfferContents(OfferReader &offer,
                                                  const QList<qsizetype> &wanted, QString *error);

// One offer, read and planned.
struct PlannedOffer
{
    std::unique_ptr<OfferReader> reader;
    // Where each planned file goes and what is there; without a game folder,
    // where it goes below one, every target New. `error` tells why the offer
    // could not be read.
    PreparedInstall prepared;
};

// The offers of the dropped `paths`, each read and planned for the game in
// `gameFolder` (none: only where each file would go): a folder is an offer
// of its own, the files are one together (a pack in parts is its files).
std::vector<PlannedOffer> planOffers(const QStringList &paths, const QString &gameFolder);

#endif
