// SPDX-License-Identifier: MIT
// The floor for reading a game folder's packs and mission files: the reads
// that a list names, each "OFFSET LENGTH PATH" on a line (a pack's header and
// directory, a mission file inside a pack or loose, the English texts), done
// with plain QFile. The list is read first; reports "read NS BYTES", the time
// of the reads alone, inside this one process.
#include "benchclock.h"
#include "sourcereads.h"

#include <QFile>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: bench_readsources READS\n", stderr);
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fputs("bench_readsources: cannot read the list\n", stderr);
        return 1;
    }
    const QList<SourceRead> reads = parseSourceReads(list.readAll());
    const long long start = monotonicNanoseconds();
    long long bytes = 0;
    for (const SourceRead &read : reads) {
        QFile file(read.path);
        file.open(QIODevice::ReadOnly);
        file.seek(read.offset);
        bytes += file.read(read.length).size();
    }
    reportLine("read", monotonicNanoseconds() - start, bytes);
    return 0;
}
