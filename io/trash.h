// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TRASH_H
#define QUORVANE_TRASH_H

#include <QString>
#include <QStringList>

// Moves `path` to the user's own trash, never to a folder beside the file:
// on Unix the XDG trash below the user's data folder, made first when it is
// missing (Qt 6.4 would otherwise make a trash in the working folder); on
// Windows the recycle bin. Whether it was moved. `inTrash`, when given, gets
// the path the file has in the trash where the system tells it, to put it
// back; empty where only the shell's older operation could move it (Wine's
// shell has no other).
bool moveToUserTrash(const QString &path, QString *inTrash = nullptr);

// Puts back at `path` a file that moveToUserTrash moved to `inTrash`
// (without the note of where it came from that an XDG trash keeps beside
// it). Whether it could.
bool restoreFromTrash(const QString &inTrash, const QString &path);

// Moves every file of `files` to the trash, or none: when one cannot be
// moved, those moved already are put back. Whether they were moved.
bool moveAllToUserTrash(const QStringList &files);

#endif
