// SPDX-License-Identifier: MIT
#ifndef QUORVANE_SOURCEREADS_H
#define QUORVANE_SOURCEREADS_H

// The reads that the floor of loading a game's packs and mission files
// makes, as the bench runner lists them for bench_readsources: a line each,
// "OFFSET LENGTH PATH".

#include <QByteArray>
#include <QList>
#include <QString>

struct SourceRead
{
    QString path;
    qint64 offset = 0;
    qint64 length = 0;
};

inline QByteArray sourceReadsText(const QList<SourceRead> &reads)
{
    QByteArray text;
    for (const SourceRead &read : reads)
        text += QByteArray::number(read.offset) + ' ' + QByteArray::number(read.length) + ' '
                + read.path.toUtf8() + '\n';
    return text;
}

inline QList<SourceRead> parseSourceReads(const QByteArray &text)
{
    QList<SourceRead> reads;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 3)
            reads.append({QString::fromUtf8(line.mid(words[0].size() + words[1].size() + 2)),
                          words[0].toLongLong(), words[1].toLongLong()});
    }
    return reads;
}

#endif
