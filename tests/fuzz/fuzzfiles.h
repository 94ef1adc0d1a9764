// SPDX-License-Identifier: MIT
#ifndef QUORVANE_FUZZFILES_H
#define QUORVANE_FUZZFILES_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// The folder where a fuzz target `name` writes its inputs as files, for the
// readers that open a path: in memory (/dev/shm) where there is one, as
// each input is written anew.
inline const QTemporaryDir &fuzzFolder(const QString &name)
{
    static const QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists()
                                            ? QStringLiteral("/dev/shm")
                                            : QDir::tempPath())
                                   + u'/' + name + QStringLiteral("-XXXXXX"));
    return dir;
}

// Writes `bytes` as the file at `path`; a failure ends the run.
inline void writeFuzzFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

#endif
