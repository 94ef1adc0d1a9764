// SPDX-License-Identifier: MIT
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

FileOpening openRegularFile(QFile &file, const QString &path)
{
    // No FIFO can lie in a folder here, so the listing's file type holds.
    const QFileInfo info(path);
    if (!info.exists())
        return {FileOpening::Missing, {}};
    if (!info.isFile())
        return {FileOpening::NotRegular, {}};
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileOpening::Failed, file.errorString()};
    return {FileOpening::Opened, {}};
}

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
