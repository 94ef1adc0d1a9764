// SPDX-License-Identifier: MIT
#include "archivereader.h"

#include "regularfile.h"
#include "utf8locale.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>

namespace {

// What libarchive is handed at a time: as much as it reads ahead for most
// formats, little enough to stay in the caches.
constexpr qsizetype blockSize = 64 * 1024;

ArchiveEntry::Kind kindOf(archive_entry *entry)
{
    if (archive_entry_hardlink(entry))
        return ArchiveEntry::HardLink;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return ArchiveEntry::File;
    case AE_IFDIR:
        return ArchiveEntry::Folder;
    case AE_IFLNK:
        return ArchiveEntry::SymbolicLink;
    default:
        return ArchiveEntry::Other;
    }
}

} // namespace

// libarchive's callbacks, each handed the reader as its data.
struct ArchiveReader::Callbacks
{
    static la_ssize_t readFile(archive *handle, void *data, const void **buffer)
    {
        ArchiveReader &reader = *static_cast<ArchiveReader *>(data);
        const qint64 count = reader.file->read(reader.block.data(), reader.block.size());
        if (count < 0) {
            archive_set_error(handle, EIO, "%s", qPrintable(reader.file->errorString()));
            return ARCHIVE_FATAL;
        }
        *buffer = reader.block.constData();
        return la_ssize_t(count);
    }

    // Never past the end, where a damaged header's length would lead.
    static la_int64_t skipFile(archive *, void *data, la_int64_t request)
    {
        QFile &file = *static_cast<ArchiveReader *>(data)->file;
        const qint64 skipped = qBound(qint64(0), qint64(request), file.size() - file.pos());
        return file.seek(file.pos() + skipped) ? skipped : 0;
    }

    static la_int64_t seekFile(archive *handle, void *data, la_int64_t offset, int whence)
    {
        QFile &file = *static_cast<ArchiveReader *>(data)->file;
        qint64 base = 0;
        if (whence == SEEK_CUR)
            base = file.pos();
        else if (whence == SEEK_END)
            base = file.size();
        if (offset < -base || offset > file.size() - base || !file.seek(base + offset)) {
            archive_set_error(handle, EINVAL, "Seek outside the archive");
            return ARCHIVE_FATAL;
        }
        return file.pos();
    }

    static la_ssize_t readOuter(archive *handle, void *data, const void **buffer)
    {
        ArchiveReader &reader = *static_cast<ArchiveReader *>(data);
        const qint64 count = reader.outer->read(reader.block.data(), reader.block.size());
        if (count < 0 && reader.outer->errorString().isEmpty()) {
            archive_set_error(handle, EINVAL, "The outer archive has no entry to read");
            return ARCHIVE_FATAL;
        }
        if (count < 0) {
            archive_set_error(handle, EIO, "%s",
                              reader.outer->errorString().toLocal8Bit().constData());
            return ARCHIVE_FATAL;
        }
        *buffer = reader.block.constData();
        return la_ssize_t(count);
    }
};

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader()
{
    close();
}

void ArchiveReader::close()
{
    if (handle)
        archive_read_free(handle);
    handle = nullptr;
    file.reset();
    outer = nullptr;
    current = {};
    inEntry = false;
    error.clear();
}

bool ArchiveReader::open(const QString &path)
{
    close();
    file = std::make_unique<QFile>();
    const FileOpening opening = openRegularFile(*file, path);
    switch (opening.kind) {
    case FileOpening::Opened:
        break;
    case FileOpening::Missing:
        return fail(QStringLiteral("No such file"));
    case FileOpening::NotRegular:
        return fail(QStringLiteral("Not a regular file"));
    case FileOpening::Failed:
        return fail(opening.error);
    }
    handle = archive_read_new();
    archive_read_set_read_callback(handle, Callbacks::readFile);
    archive_read_set_skip_callback(handle, Callbacks::skipFile);
    archive_read_set_seek_callback(handle, Callbacks::seekFile);
    return start();
}

bool ArchiveReader::open(ArchiveReader &from)
{
    close();
    outer = &from;
    handle = archive_read_new();
    archive_read_set_read_callback(handle, Callbacks::readOuter);
    return start();
}

bool ArchiveReader::start()
{
    block.resize(blockSize);
    // The formats that campaigns come in, no more. Left out: RAR 5, whose
    // reader in libarchive 3.6.2 ends the whole process on a hostile header
    // (a name's length makes it ask for terabytes, and it exits when malloc
    // says no, as fuzzing found); mtree, which names files of this system to
    // read; and the filters that run an installed program.
    archive_read_support_format_zip(handle);
    archive_read_support_format_7zip(handle);
    archive_read_support_format_rar(handle);
    archive_read_support_format_tar(handle);
    archive_read_support_format_empty(handle);
    archive_read_support_filter_gzip(handle);
    archive_read_support_filter_bzip2(handle);
    archive_read_support_filter_xz(handle);
    archive_read_support_filter_lzma(handle);
    archive_read_set_callback_data(handle, this);
    if (!checksums)
        archive_read_set_format_option(handle, "zip", "ignorecrc32", "1");
    const Utf8Locale names;
    if (archive_read_open1(handle) != ARCHIVE_OK)
        return failFromArchive();
    return true;
}

bool ArchiveReader::next()
{
    inEntry = false;
    if (!handle || !error.isEmpty())
        return false;
    const Utf8Locale names;
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(handle, &entry);
    if (status == ARCHIVE_EOF) {
        current = {};
        return false;
    }
    // A warning says a name could not be converted: the entry is still read.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
        return failFromArchive();
    // On Windows libarchive may hold a name in UTF-16 alone, which its ANSI
    // code page cannot hold and which it does not turn into UTF-8.
    const char *bytes = archive_entry_pathname(entry);
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const wchar_t *wide = utf8 ? nullptr : archive_entry_pathname_w(entry);
    current.path = utf8 ? QString::fromUtf8(utf8)
            : wide      ? QString::fromWCharArray(wide)
                        : QString::fromLocal8Bit(bytes);
    current.rawPath = bytes ? QByteArray(bytes) : current.path.toUtf8();
    current.kind = kindOf(entry);
    current.size = archive_entry_size_is_set(entry) ? qint64(archive_entry_size(entry)) : -1;
    current.encrypted = archive_entry_is_encrypted(entry);
    inEntry = true;
    return true;
}

qint64 ArchiveReader::read(char *data, qint64 maxSize)
{
    if (!inEntry || !error.isEmpty())
        return -1;
    const la_ssize_t count = archive_read_data(handle, data, size_t(qMax<qint64>(0, maxSize)));
    if (count < 0) {
        failFromArchive();
        return -1;
    }
    return count;
}

qint64 ArchiveReader::consumed() const
{
    return handle ? qint64(archive_filter_bytes(handle, -1)) : 0;
}

bool ArchiveReader::fail(const QString &reason)
{
    // Never empty: an empty one says that nothing failed.
    error = reason.isEmpty() ? QStringLiteral("The archive cannot be read") : reason;
    inEntry = false;
    return false;
}

bool ArchiveReader::failFromArchive()
{
    return fail(QString::fromLocal8Bit(archive_error_string(handle)));
}
