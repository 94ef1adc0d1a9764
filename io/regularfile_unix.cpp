// SPDX-License-Identifier: MIT
#include "regularfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `path` read-only, never blocking: the descriptor when it is a
// regular file (links followed), with its status; else -1, and `opening` says
// why.
int openRegular(const QString &path, FileOpening &opening, struct stat &status)
{
    // O_NONBLOCK: opening a FIFO without a writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            opening = {FileOpening::Missing, {}};
        else
            opening = {FileOpening::Failed, qt_error_string(error)};
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        opening = {FileOpening::NotRegular, {}};
        return -1;
    }
    opening = {FileOpening::Opened, {}};
    return fd;
}

// Reads into `bytes` from `held` on until it is full, the file ends or an
// error stops it, or a read leaves it holding `enough` bytes; how many it
// then holds.
qsizetype fill(int fd, QByteArray &bytes, qsizetype held, qsizetype enough)
{
    bool blocking = false;
    while (held < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + held, size_t(bytes.size() - held));
        if (got > 0) {
            held += got;
            if (held == enough)
                break;
        } else if (got < 0 && errno == EAGAIN && !blocking) {
            // A file system that heeds O_NONBLOCK for a regular file: from
            // now on its reads block as usual.
            blocking = true;
            ::fcntl(fd, F_SETFL, 0);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return held;
}

} // namespace

FileOpening openRegularFile(QFile &file, const QString &path)
{
    FileOpening opening;
    struct stat status
    { };
    const int fd = openRegular(path, opening, status);
    if (fd < 0)
        return opening;
    // Reads of a regular file block as usual, even where a file system would
    // heed O_NONBLOCK; no other status flag was set.
    ::fcntl(fd, F_SETFL, 0);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {FileOpening::Failed, file.errorString()};
    }
    return opening;
}

FileReading readRegularFile(const QString &path, qint64 limit)
{
    // Read from the descriptor itself: through QFile a file took five system
    // calls more (its status twice, its position, its flags set back, a read
    // that finds the end); 10,000 launcher files load in a sixth less time.
    FileReading reading;
    struct stat status
    { };
    const int fd = openRegular(path, reading.opening, status);
    if (fd < 0)
        return reading;
    reading.size = status.st_size;
    if (reading.size > limit) {
        reading.tooLarge = true;
    } else {
        // As many bytes as the file had when opened and one more, which tells
        // a file that grew since: only such a one is read on, up to the limit
        // and one more. Once the bytes reach the size, no read is needed to
        // find the end.
        reading.bytes.resize(reading.size + 1);
        qsizetype held = fill(fd, reading.bytes, 0, reading.size);
        if (held > reading.size) {
            reading.bytes.resize(limit + 1);
            held = fill(fd, reading.bytes, held, -1);
        }
        reading.bytes.resize(held);
        if (held > limit) {
            reading.tooLarge = true;
            reading.bytes.clear();
        }
    }
    ::close(fd);
    return reading;
}
