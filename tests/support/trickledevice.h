// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TRICKLEDEVICE_H
#define QUORVANE_TRICKLEDEVICE_H

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

// A sequential device, like a pipe, that hands out `bytes` at most `piece`
// bytes a read, so that a reader's chunks end wherever the test wants.
// QtCore only, for the fuzzers as well.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray &bytes, qint64 piece)
        : bytes(bytes)
        , piece(piece)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 length = std::min({maxSize, piece, qint64(bytes.size()) - offset});
        std::copy_n(bytes.constData() + offset, length, data);
        offset += length;
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes;
    qint64 piece;
    qint64 offset = 0;
};

#endif
