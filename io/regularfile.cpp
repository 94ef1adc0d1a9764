// SPDX-License-Identifier: MIT
#include "regularfile.h"

#include <QFile>

FileReading readRegularFile(const QString &path, qint64 limit)
{
    FileReading reading;
    QFile file;
    reading.opening = openRegularFile(file, path);
    if (reading.opening.kind != FileOpening::Opened)
        return reading;
    reading.size = file.size();
    if (reading.size > limit) {
        reading.tooLarge = true;
        return reading;
    }
    // As many bytes as the file had when opened and one more, which tells a
    // file that grew since: a read of the limit would take room for it all.
    reading.bytes = file.read(reading.size + 1);
    if (reading.bytes.size() > reading.size)
        reading.bytes += file.read(limit + 1 - reading.bytes.size());
    if (reading.bytes.size() > limit) {
        reading.tooLarge = true;
        reading.bytes.clear();
    }
    return reading;
}
