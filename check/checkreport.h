// SPDX-License-Identifier: MIT
#ifndef QUORVANE_CHECKREPORT_H
#define QUORVANE_CHECKREPORT_H

#include "catalogue/launcherformat.h"

#include <QStringList>

#include <optional>

class QFileInfo;

enum class CheckVerdict { Accepted, Rejected, Skipped };

// How the picture named by an accepted file fares in the file's folder.
enum class PictureFinding {
    Usable, // none named, or one the launcher shows
    Missing, // no such file
    Refused, // a name or a file that the launcher will not open
};

// A name written in the file that names no file under its letter case, and
// the file that it names with case ignored, as Windows finds it.
struct OtherCase
{
    int line = 0;
    QString written; // the picture file, or the map name
    QString found; // the path in the folder, as spelled there
};

// What the check learns about one launcher file.
struct LauncherFileFacts
{
    LauncherReading reading; // read for every problem
    PictureFinding picture = PictureFinding::Usable;
    std::optional<OtherCase> pictureOtherCase; // a missing picture, found with case ignored
    QList<OtherCase> mapsOtherCase; // maps with no <name>.bsp beside the file but another case
    // The first line with non-ASCII text when the file is UTF-8 without a
    // byte-order mark, else 0.
    int unmarkedUtf8Line = 0;
};

struct CheckReport
{
    CheckVerdict verdict = CheckVerdict::Skipped;
    QStringList lines; // the first one starts with the file's shown name
    bool counted = true; // false for lines that only inform, such as a source not there
};

// A text from a file between double quotes, with control characters made
// visible: nothing from a downloaded file reaches the terminal raw.
QString quoted(const QString &text);

// The report on one launcher file: accepted with the rows it adds, or rejected
// with the line and the rule, and every other rule it breaks; then warnings
// about the usual mistakes.
CheckReport reportLauncherFile(const QString &shownName, const LauncherFileFacts &facts);

// The report on a launcher entry whose name is not valid UTF-8, given by the
// bytes of its path: the launcher leaves it out unread.
CheckReport reportUndecodableName(const QByteArray &path);

// Reads a listed or named entry as the launcher does and reports on it. An
// entry that is not a regular file is skipped without being opened.
CheckReport checkLauncherEntry(const QFileInfo &entry, const QString &shownName);

#endif
