// SPDX-License-Identifier: MIT
#ifndef QUORVANE_VPK_H
#define QUORVANE_VPK_H

// Valve's packs (.vpk), versions 1 and 2, as Valve Developer Community's page
// "VPK (file format)" describes them, with its talk page "Talk:VPK (file
// format)" (an entry's fields end in 0xFFFF; the game reads one data piece an
// entry) and the format notes "Source VPK" (XentaxWiki) and "Archive_VPK_2"
// (Game Extractor's specifications) for version 2's header:
//   header: signature 0x55AA1234, version, tree size (all little-endian
//           32-bit); version 2 adds the sizes of the file data, archive MD5,
//           other MD5 and signature sections
//   tree:   extension, then folder, then file name, each a NUL-terminated
//           string, each level ended by an empty string; the folder " " is
//           the root, and the extension or name " " none, which the pages do
//           not spell out but packs hold and other readers (npm's vpk) follow
//   entry:  CRC32, preload byte count (16 bits), archive index (16 bits),
//           offset, length, terminator 0xFFFF, then the preload bytes
// A file's bytes are its preload bytes followed by `length` bytes at `offset`
// of the numbered archive `<stem>_NNN.vpk` beside `<stem>_dir.vpk`, or, for
// archive index 0x7FFF, of the pack file itself, counted from the end of the
// tree. An add-on is one such file, `name.vpk`, with every index 0x7FFF.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The archive index of data held in the pack file itself.
inline constexpr quint16 vpkOwnData = 0x7FFF;

// The most tree bytes read. The game's own pak01_dir.vpk holds a tree of
// several MiB (some 60,000 entries, with the preload bytes of its materials:
// 3.9 MB in the tests' stand-in), an add-on's a few KiB. Ten times the game's
// own leaves room for larger packs, and a header that claims more costs
// nothing: it is rejected unread.
inline constexpr qint64 vpkTreeBound = qint64(64) << 20;

// The bytes of a tree read at a time: a few pages, reused along the game's
// own tree (an add-on's fits in one read).
inline constexpr qsizetype vpkTreeWindow = 64 << 10;

struct VpkEntry
{
    QString path; // as stored, '/' separated: "missions/foo.txt", "addoninfo.txt"
    quint32 crc = 0; // CRC-32 of the whole file, as the pack says
    QByteArray preload; // the first bytes of the file, held in the tree
    quint16 archiveIndex = vpkOwnData;
    quint32 offset = 0; // of the rest, in its archive (or after the tree)
    quint32 length = 0; // of the rest

    friend bool operator==(const VpkEntry &a, const VpkEntry &b)
    {
        return a.path == b.path && a.crc == b.crc && a.preload == b.preload
                && a.archiveIndex == b.archiveIndex && a.offset == b.offset && a.length == b.length;
    }
};

// What went wrong, in the order a reading meets it.
enum class VpkFault {
    None,
    Missing, // no such file
    NotRegular, // a folder, a FIFO, a device, a link to one: never read
    Unreadable, // there, but opening or reading it failed
    NotPack, // no VPK signature (an empty file too)
    UnknownVersion, // a version other than 1 and 2
    CutOff, // the file ends inside the header or before the tree's end
    TooLarge, // a tree over vpkTreeBound, or a file over the caller's bound
    Unterminated, // the tree ends inside a string, or where one should begin
    EntryCutOff, // the tree ends inside an entry's fields
    BadTerminator, // an entry's fields end in something other than 0xFFFF
    PreloadPastTree, // an entry's preload bytes run past the tree's end
    NoArchive, // a pack not named <stem>_dir.vpk has no numbered archives
    OutsideFile, // a file's data lies past the end of its archive or pack
};

struct VpkError
{
    VpkFault fault = VpkFault::None;
    qint64 offset = -1; // the byte of the file at fault where it went wrong; -1: none
    QString reason; // what went wrong, in English, naming the file at fault

    friend bool operator==(const VpkError &a, const VpkError &b)
    {
        return a.fault == b.fault && a.offset == b.offset && a.reason == b.reason;
    }
};

struct VpkDirectory
{
    int version = 0;
    qint64 dataStart = 0; // where the data of archive index 0x7FFF begins in the pack file
    // In tree order. Left out: names that are not safe (see below), and a
    // name listed again, letter case ignored: the first one listed is kept.
    QList<VpkEntry> entries;
    int unsafeNames = 0;
    int repeatedNames = 0;

    friend bool operator==(const VpkDirectory &a, const VpkDirectory &b)
    {
        return a.version == b.version && a.dataStart == b.dataStart && a.entries == b.entries
                && a.unsafeNames == b.unsafeNames && a.repeatedNames == b.repeatedNames;
    }
};

struct VpkReadResult
{
    VpkDirectory directory; // empty unless ok()
    VpkError error;
    bool ok() const { return error.fault == VpkFault::None; }

    friend bool operator==(const VpkReadResult &a, const VpkReadResult &b)
    {
        return a.directory == b.directory && a.error == b.error;
    }
};

struct VpkFileResult
{
    QByteArray bytes; // empty unless ok()
    VpkError error;
    bool ok() const { return error.fault == VpkFault::None; }
};

// Reads the header and the tree of the pack at `packPath` (opened with
// openRegularFile: a FIFO or a device is never read), the tree, of at most
// vpkTreeBound bytes, vpkTreeWindow bytes at a time (more only for a name or
// preload bytes larger than that). With `folders`, only the entries directly
// in one of them (letter case ignored; "" is the root) are kept; the whole
// tree is still checked. A name is not safe, and its entry left out, when it holds
// a control character, a backslash or a colon (a drive letter), an empty,
// "." or ".." segment (a rooted path too), or is not UTF-8.
VpkReadResult readVpkDirectory(const QString &packPath, const QStringList &folders = {});
// The same through a window of `window` bytes (at least one), for the tests
// of a tree that crosses windows.
VpkReadResult readVpkDirectory(const QString &packPath, const QStringList &folders,
                               qsizetype window);

// The same from `device`, open at the start of the pack `name`, whose size
// is the pack's, or at least that of its header and tree: a pack inside an
// archive, its first bytes read into a buffer.
VpkReadResult readVpkDirectory(QIODevice &device, const QString &name,
                               const QStringList &folders = {});

// The entry of `directory` whose path is `path`, letter case ignored as on
// the game's Windows; null when none is.
const VpkEntry *findVpkEntry(const VpkDirectory &directory, QStringView path);

// The numbered archive `index` of the pack at `packPath`: pak01_dir.vpk gives
// pak01_000.vpk, pak01_001.vpk, ... beside it. Empty for a pack whose name
// does not end in "_dir.vpk" (letter case ignored), which has none.
QString vpkArchivePath(const QString &packPath, quint16 index);

// The bytes of `entry`, read from the pack at `packPath` whose directory is
// `directory`: its preload bytes, then its data from its archive or from the
// pack itself. Nothing is read when the file has more than `maxBytes` bytes,
// or its data lies outside its file; an archive that is missing or not a
// regular file fails this file only.
VpkFileResult readVpkFile(const QString &packPath, const VpkDirectory &directory,
                          const VpkEntry &entry, qint64 maxBytes);

// A pack opened once for its directory and the files read next: the data
// that a pack holds itself (all of an add-on's) is read without opening it
// again, which costs more than the reading. The file stays open while this
// lives.
class VpkPack
{
public:
    // Reads the directory as readVpkDirectory does.
    explicit VpkPack(const QString &packPath, const QStringList &folders = {});
    const VpkReadResult &reading() const { return result; }
    // Reads an entry of reading() as readVpkFile does.
    VpkFileResult readFile(const VpkEntry &entry, qint64 maxBytes);

private:
    QString path;
    QFile file;
    VpkReadResult result;
};

#endif
