// SPDX-License-Identifier: MIT
// The floor for loading a catalogue: list the launcher files of a maps folder
// as the catalogue does and read each one's bytes with plain QFile. Reports
// "read NS BYTES", the time of that work alone, inside this one process.
#include "benchclock.h"

#include <QDir>
#include <QFile>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: bench_readfiles MAPS_FOLDER\n", stderr);
        return 2;
    }
    const long long start = monotonicNanoseconds();
    QDir maps(QString::fromLocal8Bit(argv[1]));
    maps.setNameFilters({QStringLiteral("*.launcher")});
    long long bytes = 0;
    for (const QFileInfo &entry : maps.entryInfoList()) {
        QFile file(entry.filePath());
        file.open(QIODevice::ReadOnly);
        bytes += file.readAll().size();
        file.close();
    }
    reportLine("read", monotonicNanoseconds() - start, bytes);
    return 0;
}
