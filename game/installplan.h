// SPDX-License-Identifier: MIT
#ifndef QUORVANE_INSTALLPLAN_H
#define QUORVANE_INSTALLPLAN_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What installing a downloaded campaign would do, decided before anything is
// written: which of the offered entries (a dropped folder's files, an
// archive's entries, a dropped pack) go where below the game folder, and
// which are left out and why. Pure functions: the caller lists the entries,
// reads the few whose contents the plan needs (entriesToRead), and looks at
// the game folder afterwards (the targets' letter case, what they replace).
//
// Two kinds of campaign are installed:
// - an add-on: a .vpk pack that the catalogue's reader takes for one (a
//   mission file inside), into left4dead/addons;
// - loose game content: a folder of the offer (its root, a left4dead folder,
//   the one top folder, or a left4dead folder in that) holding maps/ with a
//   .bsp; its files below the game's content folders (contentFolderNames)
//   go below left4dead with the same relative paths, its .launcher files and
//   the pictures they name into left4dead/maps.
// Anything else is left out, and so is every entry whose name could reach
// outside its folder or is not a plain file name on Windows.

// The game's folders below left4dead that loose content may go into.
inline constexpr const char16_t *contentFolderNames[]
        = {u"maps",    u"materials", u"models",    u"sound",
           u"scripts", u"resource",  u"particles", u"missions"};

// Bounds of one install, checked before anything is written.
inline constexpr qint64 installBytesLimit = qint64(4) << 30;
inline constexpr qsizetype installEntriesLimit = 100000;

enum class OfferedKind { File, Folder, SymbolicLink, HardLink, Other };

// An entry of what was offered.
struct OfferedEntry
{
    QString path; // relative to what was offered, as the archive or listing names it
    OfferedKind kind = OfferedKind::File;
    qint64 size = 0; // as its header or the file system says
};

// Why a name may not be written, or nothing when it may.
enum class NameFault {
    None,
    Empty,
    ParentFolder, // a ".." segment
    Rooted, // starts with a separator: an absolute path
    Drive, // "C:"; any colon also names a stream on Windows
    Colon,
    ControlCharacter,
    DeviceName, // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension
    TrailingDotOrSpace, // a segment that Windows would write without them
};

// The fault of `path`, read with '\' as a separator too (as Windows reads it).
NameFault nameFault(QStringView path);

// Why an entry is not installed.
enum class LeftOutReason {
    UnsafeName,
    Link, // a symbolic or hard link
    NotAFile, // a device, a FIFO, anything but a file or a folder
    NotAnAddon, // a .vpk that holds no mission file the catalogue reads
    NotGameContent, // a readme, a screenshot, a program, outside the content folders
    SameNameTwice, // an earlier entry's name, letter case ignored
    GamePack, // pak01_dir.vpk or one of its numbered archives: the game's own pack
};

struct LeftOutEntry
{
    qsizetype entry;
    LeftOutReason reason;
    NameFault fault = NameFault::None; // for UnsafeName
};

// A file of a campaign and where it goes.
struct PlannedFile
{
    qsizetype entry;
    QString target; // relative to the game folder: "left4dead/addons/x.vpk"
    qint64 size;
};

struct PlannedCampaign
{
    QString title; // the mission file's or launcher file's; else the folder's or pack's name
    QString where; // relative to the game folder: "left4dead/addons" or "left4dead"
    QList<PlannedFile> files;
    qint64 size() const;
};

// What the plan learned by reading an entry (entriesToRead).
struct EntryContents
{
    // A .vpk: the title of the add-on it is, or nothing when it is none.
    std::optional<QString> addonTitle;
    // A .launcher or mission file: its first bytes (launcherReadLimit).
    QByteArray text;
};

inline constexpr qint64 launcherReadLimit = 64 << 10;

struct InstallPlan
{
    QList<PlannedCampaign> campaigns;
    QList<LeftOutEntry> leftOut;
    bool tooLarge = false; // past installBytesLimit or installEntriesLimit: nothing is installed
    qint64 size() const;
};

// The entries whose contents planInstall needs: every .vpk, the .launcher
// files and the mission files of the folders that may be loose content.
QList<qsizetype> entriesToRead(const QList<OfferedEntry> &entries);

// The plan for `entries`, with `contents` of those that entriesToRead named.
InstallPlan planInstall(const QList<OfferedEntry> &entries,
                        const QHash<qsizetype, EntryContents> &contents);

// A line of English for a reason or a fault, for the question and quorvane-check.
QString leftOutText(const LeftOutEntry &leftOut);

#endif
