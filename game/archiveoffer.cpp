// SPDX-License-Identifier: MIT
#include "archiveoffer.h"

#include "io/archivereader.h"
#include "io/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Data past this many bytes is bounded by the ratio: less is no bomb
// whatever its ratio (a small file compresses well).
constexpr qint64 ratioFreeBytes = 1 << 20;

OfferedKind offeredKind(ArchiveEntry::Kind kind)
{
    switch (kind) {
    case ArchiveEntry::File:
        return OfferedKind::File;
    case ArchiveEntry::Folder:
        return OfferedKind::Folder;
    case ArchiveEntry::SymbolicLink:
        return OfferedKind::SymbolicLink;
    case ArchiveEntry::HardLink:
        return OfferedKind::HardLink;
    case ArchiveEntry::Other:
        break;
    }
    return OfferedKind::Other;
}

// An entry's data as a device, bounded by the ratio of what it gives to
// what the archive has consumed.
class EntryDevice : public QIODevice
{
public:
    EntryDevice(ArchiveReader &reader, qint64 &given, QString &failure)
        : reader(reader)
        , given(given)
        , failure(failure)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 got = reader.read(data, maxSize);
        if (got < 0) {
            failure = reader.errorString();
            return -1;
        }
        given += got;
        if (given > ratioFreeBytes
            && given > compressionRatioLimit * qMax<qint64>(reader.consumed(), 1)) {
            failure = QStringLiteral("its data grows more than %1 times as it is unpacked: it is "
                                     "taken for a bomb")
                              .arg(compressionRatioLimit);
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ArchiveReader &reader;
    qint64 &given;
    QString &failure;
};

} // namespace

// Walks the archive, and each archive inside it one level deep, calling
// `visit` for each entry in order with its path, header and reader. An
// archive inside is copied to a temporary file of the system's the first
// time (7z and rar need to seek), and read from there on every later walk.
// False, with `failure`, when a reader failed or `visit` gave false.
bool ArchiveOffer::walk(ReadCheck check, const Visit &visit)
{
    const auto encrypted = [this](const QString &name) {
        failure = QStringLiteral("%1 is encrypted: Quorvane does not unpack encrypted archives")
                          .arg(name);
        return false;
    };
    ArchiveReader outer;
    outer.setChecksums(check == ReadCheck::Checked);
    if (!outer.open(path)) {
        failure = outer.errorString();
        return false;
    }
    for (qsizetype ordinal = 0; outer.next(); ++ordinal) {
        const ArchiveEntry entry = outer.entry();
        if (entry.encrypted)
            return encrypted(entry.path);
        if (entry.kind != ArchiveEntry::File || !isArchiveName(entry.path)) {
            if (!visit(entry.path, entry, outer))
                return false;
            continue;
        }
        std::unique_ptr<QTemporaryFile> &copy = inner[ordinal];
        if (!copy && !(copy = copied(outer)))
            return false;
        ArchiveReader reader;
        reader.setChecksums(check == ReadCheck::Checked);
        if (!reader.open(copy->fileName())) {
            failure = entry.path + QStringLiteral(": ") + reader.errorString();
            return false;
        }
        while (reader.next()) {
            if (reader.entry().encrypted)
                return encrypted(entry.path + u'/' + reader.entry().path);
            if (!visit(entry.path + u'/' + reader.entry().path, reader.entry(), reader))
                return false;
        }
        if (!reader.errorString().isEmpty()) {
            failure = entry.path + QStringLiteral(": ") + reader.errorString();
            return false;
        }
    }
    if (!outer.errorString().isEmpty()) {
        failure = outer.errorString();
        return false;
    }
    return true;
}

// The current entry of `outer` in a temporary file, bounded as any entry's
// data is; nothing, with `failure`, when it could not be copied.
std::unique_ptr<QTemporaryFile> ArchiveOffer::copied(ArchiveReader &outer)
{
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                 + QStringLiteral("/quorvane-XXXXXX.archive"));
    if (!copy->open()) {
        failure = QStringLiteral("no temporary file for %1: %2")
                          .arg(outer.entry().path, copy->errorString());
        return nullptr;
    }
    qint64 given = 0;
    EntryDevice data(outer, given, failure);
    qint64 size = 0;
    for (QByteArray block; (block = data.read(64 << 10)).size() > 0;) {
        size += block.size();
        if (size > installBytesLimit || copy->write(block) != block.size()) {
            failure = QStringLiteral("%1 could not be unpacked: %2")
                              .arg(outer.entry().path,
                                   size > installBytesLimit ? QStringLiteral("too large")
                                                            : copy->errorString());
            return nullptr;
        }
    }
    if (!failure.isEmpty() || !copy->flush())
        return nullptr;
    return copy;
}

bool isArchiveName(const QString &name)
{
    static const char *const endings[]
            = {".zip", ".7z",      ".rar",  ".tar", ".tar.gz",  ".tgz",     ".tar.xz",
               ".txz", ".tar.bz2", ".tbz2", ".tbz", ".tar.zst", ".tar.lzma"};
    return std::any_of(std::begin(endings), std::end(endings), [&name](const char *ending) {
        return name.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
    });
}

ArchiveOffer::ArchiveOffer(const QString &path)
    : path(path)
{
    // Told apart from archives of unknown formats, with what to do instead.
    QFile file;
    if (openRegularFile(file, path).kind == FileOpening::Opened
        && file.read(8) == QByteArrayView("Rar!\x1a\x07\x01\x00", 8)) {
        failure = QStringLiteral("%1 is a RAR 5 archive, which Quorvane does not unpack: unpack it "
                                 "with another program and drop its folder")
                          .arg(QFileInfo(path).fileName());
        return;
    }
    qint64 given = 0;
    walk(ReadCheck::Checked,
         [&](const QString &name, const ArchiveEntry &entry, ArchiveReader &reader) {
             OfferedEntry offeredEntry {name, offeredKind(entry.kind), qMax<qint64>(entry.size, 0)};
             // A header that gives no size: the data counted, no further than an
             // install may go.
             if (entry.kind == ArchiveEntry::File && entry.size < 0) {
                 EntryDevice data(reader, given, failure);
                 qint64 size = 0;
                 for (QByteArray block;
                      size <= installBytesLimit && !(block = data.read(64 << 10)).isEmpty();)
                     size += block.size();
                 if (!failure.isEmpty())
                     return false;
                 offeredEntry.size = size;
             }
             offered.append(offeredEntry);
             // One more than the bound tells the plan that there are too many.
             return offered.size() <= installEntriesLimit;
         });
}

bool ArchiveOffer::read(const QList<qsizetype> &wanted, ReadCheck check,
                        const std::function<bool(qsizetype entry, QIODevice &data)> &each)
{
    qsizetype index = -1;
    qsizetype next = 0; // in `wanted`
    qint64 given = 0;
    bool stopped = false;
    const bool walked
            = walk(check, [&](const QString &, const ArchiveEntry &, ArchiveReader &reader) {
                  ++index;
                  if (next >= wanted.size())
                      return false;
                  if (wanted.at(next) != index)
                      return true;
                  ++next;
                  EntryDevice data(reader, given, failure);
                  if (!each(index, data)) {
                      stopped = true;
                      return false;
                  }
                  return failure.isEmpty();
              });
    return failure.isEmpty() && (walked || stopped || next >= wanted.size());
}
