// SPDX-License-Identifier: MIT
#ifndef QUORVANE_ARCHIVEREADER_H
#define QUORVANE_ARCHIVEREADER_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QFile;
struct archive;

// An entry's header, as the archive gives it.
struct ArchiveEntry
{
    enum Kind {
        File,
        Folder,
        SymbolicLink,
        HardLink, // a name for an earlier entry's data
        Other, // a device, a FIFO, a socket, or what libarchive cannot say
    };
    // The path's bytes as libarchive gives them: the stored bytes where the
    // archive names no encoding for them, else converted to the multibyte
    // form libarchive works in (UTF-8; on Windows that of the C locale), or
    // where that cannot hold the name, path in UTF-8.
    QByteArray rawPath;
    // The path as text: the UTF-8 (or on Windows UTF-16) form libarchive
    // gives where it has one, its decoding of what the archive says its
    // names are; else rawPath decoded as the system's 8-bit text. A name
    // stored in no encoding that the archive names is taken as UTF-8 on
    // Unix; on Windows, in the C locale that programs start in there,
    // libarchive takes each byte for the character of that number (as
    // Latin-1). Not checked in any way: it may be absolute, climb with "..",
    // hold backslashes, colons or control characters.
    QString path;
    Kind kind = Other;
    // The data's size as the header gives it; -1 where it gives none (a zip
    // entry written to a pipe). The data read may be shorter or longer.
    qint64 size = -1;
    // Its data or its header is encrypted: its data cannot be read.
    bool encrypted = false;
};

// Reads an archive with libarchive, one entry after another: zip, 7z, rar
// (before RAR 5, which libarchive 3.6.2 cannot read safely), tar and its
// forms compressed with gzip, bzip2, xz or lzma, and an empty file. The
// current entry's data is read in blocks into the caller's buffer, never
// whole. Bytes consumed from the archive so far are counted, so that a
// caller can bound the compression ratio as it reads.
//
// Every failure (a missing or unreadable file, an unknown format, a damaged
// or truncated archive, an encrypted entry's data) is final: the reader
// stops, and errorString() says why in libarchive's words. A hostile archive
// may make it fail, never hang or crash it: it reads what the file holds and
// stops at its end.
//
//     ArchiveReader reader;
//     if (reader.open(path)) {
//         while (reader.next()) {
//             ... reader.entry() ...
//             while ((n = reader.read(buffer, sizeof buffer)) > 0) ...
//         }
//     }
//     if (!reader.errorString().isEmpty()) ...
//
// Constructing one costs nothing: all is set up by open().
class ArchiveReader
{
public:
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Whether the archives opened afterwards check their data against the
    // checksums they hold (a zip's CRC-32 of each entry; other formats check
    // always); on by default. Off where the data is only looked at.
    void setChecksums(bool on) { checksums = on; }

    // Opens the archive at `path` when it is a regular file (links
    // followed), never blocking in the open (openRegularFile); closes what
    // was open. Whether it was opened and its format known.
    bool open(const QString &path);
    // Opens the data of `outer`'s current entry as an archive, read as it is
    // needed: an archive inside an archive. `outer` must outlive this reader
    // and not move to another entry while this one reads. Without a file to
    // seek in, a zip is read from its entries' own headers.
    bool open(ArchiveReader &outer);

    // Moves to the next entry, past what is left of the current one's data.
    // False at the end of the archive and on a failure; errorString() is
    // empty at the end.
    bool next();
    // The current entry's header; valid after next() returned true.
    const ArchiveEntry &entry() const { return current; }
    // Reads at most `maxSize` bytes of the current entry's data into `data`:
    // the number read, 0 at the end of its data, -1 on a failure and when
    // there is no current entry.
    qint64 read(char *data, qint64 maxSize);

    // Bytes read from the archive so far, as stored (compressed): from the
    // file, or from the outer entry's data. Runs a little ahead of the
    // data handed out, by libarchive's reading ahead.
    qint64 consumed() const;

    // Why the reader failed; empty while it has not.
    QString errorString() const { return error; }

private:
    struct Callbacks;
    bool start();
    bool fail(const QString &reason);
    bool failFromArchive();
    void close();

    archive *handle = nullptr;
    std::unique_ptr<QFile> file;
    ArchiveReader *outer = nullptr;
    QByteArray block; // what was last handed to libarchive
    ArchiveEntry current;
    bool inEntry = false;
    bool checksums = true;
    QString error;
};

#endif
