// SPDX-License-Identifier: MIT
#ifndef QUORVANE_ARCHIVEOFFER_H
#define QUORVANE_ARCHIVEOFFER_H

#include "game/install.h"

#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <memory>

class ArchiveReader;
struct ArchiveEntry;

// A downloaded archive offered for installing, read with libarchive
// (io/archivereader.h): each entry by its path in the archive; an archive
// inside it (zip, 7z, rar, tar and its compressed forms) is opened too, one
// level deep, its entries named "<its path>/<their path>" in its place.
// Read from the start for each pass: the listing, the plan's contents, the
// install; a RAR 5 archive is refused, as the archive reader does not read
// it; an archive inside is copied once to a temporary file of the
// system's (never into the game), as 7z and rar need to seek. An encrypted entry refuses the whole
// archive; data that comes out more than compressionRatioLimit times larger than what it was read
// from stops the reading (a bomb).
class ArchiveOffer : public OfferReader
{
public:
    explicit ArchiveOffer(const QString &path);
    const QList<OfferedEntry> &entries() const override { return offered; }
    bool read(const QList<qsizetype> &wanted, ReadCheck check,
              const std::function<bool(qsizetype entry, QIODevice &data)> &each) override;
    QString error() const override { return failure; }

private:
    using Visit = std::function<bool(const QString &name, const ArchiveEntry &entry,
                                     ArchiveReader &reader)>;
    bool walk(ReadCheck check, const Visit &visit);
    std::unique_ptr<QTemporaryFile> copied(ArchiveReader &outer);

    QString path;
    QList<OfferedEntry> offered;
    QString failure;
    // The archives inside, by their place in the archive, once copied.
    std::map<qsizetype, std::unique_ptr<QTemporaryFile>> inner;
};

inline constexpr qint64 compressionRatioLimit = 1000;

// Whether `name` is an archive's, by its ending: .zip, .7z, .rar, .tar and
// the endings of its compressed forms.
bool isArchiveName(const QString &name);

#endif
