// SPDX-License-Identifier: MIT
#ifndef QUORVANE_REGULARFILE_H
#define QUORVANE_REGULARFILE_H

#include <QByteArray>
#include <QString>

class QFile;

// How opening a file from the game folder ended.
struct FileOpening
{
    enum Kind {
        Opened,
        Missing, // nothing there, or a link that leads nowhere
        NotRegular, // a folder, a FIFO, a device, a link to one: closed unread
        Failed, // there, but not readable
    } kind
            = Missing;
    QString error; // why it Failed
};

// Opens `path` read-only into `file`, never blocking, and keeps it open only
// when it is a regular file (links followed). On Unix the type is the opened
// descriptor's, so an entry replaced by a FIFO or a device after it was
// listed is closed unread instead of blocking in open() or never ending.
FileOpening openRegularFile(QFile &file, const QString &path);

// A whole small file, read as openRegularFile opens it.
struct FileReading
{
    FileOpening opening;
    QByteArray bytes; // empty unless opened and within the limit
    bool tooLarge = false; // over the limit, or grew past it while read: nothing kept
    qint64 size = 0; // the file's size when it was opened
};

// Reads the regular file at `path` when it holds at most `limit` bytes, at
// most `limit` + 1 of them: a file that grows while it is read costs no more
// than that.
FileReading readRegularFile(const QString &path, qint64 limit);

#endif
