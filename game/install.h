// SPDX-License-Identifier: MIT
#ifndef QUORVANE_INSTALL_H
#define QUORVANE_INSTALL_H

#include "game/installplan.h"

#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// Carrying out an install plan (installplan.h) in the game folder, and
// undoing it completely when it fails or is cancelled.

// Whether data read from an offer must pass the archive's own checks (a
// zip's CRC-32 of each entry): what is installed must. What is read only
// to plan or to compare may skip them, as an install reads it again,
// checked, and a zip's CRCs cost a fifth of reading it.
enum class ReadCheck { Checked, Unchecked };

// An offer's data: a dropped folder's files, an archive's entries, a pack.
class OfferReader
{
public:
    virtual ~OfferReader() = default;
    // What is offered, in the offer's order.
    virtual const QList<OfferedEntry> &entries() const = 0;
    // The file of `entry` on this system, where it is one; else empty.
    virtual QString localPath(qsizetype) const { return {}; }
    // Calls `each` for every entry of `wanted` (ascending), in the offer's
    // order, with a device that reads its data; stops when `each` gives
    // false. False, with error(), when the offer could not be read.
    virtual bool read(const QList<qsizetype> &wanted, ReadCheck check,
                      const std::function<bool(qsizetype entry, QIODevice &data)> &each)
            = 0;
    virtual QString error() const = 0;
};

// What installing a planned file does to the game folder.
enum class TargetState {
    New, // nothing there
    Same, // a file with the same bytes is there: skipped
    Replaces, // a file with other bytes is there: moved to the trash
    GameFile, // the game's own packs hold a file of that path: never written
};

struct InstallTarget
{
    qsizetype entry;
    qsizetype campaign; // in the plan
    QString path; // where it goes: the game folder's path, the existing folders' letter case
    qint64 size;
    TargetState state = TargetState::New;
};

struct PreparedInstall
{
    QString gameFolder;
    InstallPlan plan;
    QList<InstallTarget> targets; // in offer order
    QString error; // why the offer could not be read: nothing is installed
    bool writesAnything() const;
};

// The paths, relative to their content folder and case-folded, of every
// file in the game's own packs (each content folder's pak01_dir.vpk):
// loose files of those paths would stand in for the game's.
QSet<QString> gamePackFiles(const QString &gameFolder);

// Where each file of `plan` lands in `gameFolder`, folders and files matched
// with letter case ignored, and what is there already: the files of the same
// size are read from `offer` and compared.
PreparedInstall prepareInstall(const QString &gameFolder, const InstallPlan &plan,
                               OfferReader &offer, const QSet<QString> &gameFiles);

// Called as the data is written: the bytes written and the bytes to write;
// false cancels.
using InstallProgress = std::function<bool(qint64 written, qint64 total)>;

struct InstallResult
{
    bool installed = false;
    bool cancelled = false;
    QString error; // why it failed; the game folder is as it was
};

// Writes every New and Replaces target of each job: each file under a
// temporary name in its target folder, then, once all are written, the
// replaced files moved to the user's trash and the new ones renamed into
// place. On failure or cancel every file written is removed, every folder
// made and every file moved is put back. Refused, writing nothing, when the
// file system has not room for the bytes with a margin.
// Several offers are installed as one: a failure in any undoes them all.
struct InstallJob
{
    const PreparedInstall *prepared;
    OfferReader *offer;
};
InstallResult runInstall(const QList<InstallJob> &jobs, const InstallProgress &progress = {});

// Room kept free beyond the bytes written.
inline constexpr qint64 installSpaceMargin = qint64(64) << 20;

// The files of the pack at `packPath`: itself and, for <stem>_dir.vpk, each
// <stem>_NNN.vpk beside it (letter case ignored), in name order.
QStringList packFiles(const QString &packPath);

#endif
