// SPDX-License-Identifier: MIT
#include "vpk.h"

#include "io/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 signature = 0x55AA1234;
constexpr qsizetype headerSizeV1 = 12;
constexpr qsizetype headerSizeV2 = 28;
constexpr qsizetype entryFieldsSize = 18; // CRC, preload count, index, offset, length, terminator

// Opens `path` into `file` as openRegularFile does; when it is not opened,
// the error, naming the file.
VpkError openFault(QFile &file, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const FileOpening opening = openRegularFile(file, path);
    switch (opening.kind) {
    case FileOpening::Opened:
        return {};
    case FileOpening::Missing:
        return VpkError {VpkFault::Missing, -1, QStringLiteral("%1: no such file").arg(name)};
    case FileOpening::NotRegular:
        return VpkError {VpkFault::NotRegular, -1,
                         QStringLiteral("%1: not a regular file, so it is not read").arg(name)};
    case FileOpening::Failed:
        break;
    }
    return VpkError {VpkFault::Unreadable, -1,
                     QStringLiteral("%1: cannot be read: %2").arg(name, opening.error)};
}

quint16 le16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 le32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

// Whether `path`'s bytes name a file inside the pack and nowhere else.
bool safeBytes(QByteArrayView path)
{
    for (const char c : path) {
        const auto byte = uchar(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == ':')
            return false;
    }
    qsizetype start = 0;
    for (;;) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        const QByteArrayView segment = path.sliced(start, end - start);
        if (segment.isEmpty() || segment == ".." || segment == ".")
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

// The text of a name's bytes; null when they are not UTF-8.
QString decodedName(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("");
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// " " stands for an empty part.
QByteArrayView part(QByteArrayView text)
{
    return text == " " ? QByteArrayView() : text;
}

// An entry's fields as the tree stores them; a VpkEntry is made only of
// those kept.
struct EntryFields
{
    quint32 crc;
    quint16 archiveIndex;
    quint32 offset;
    quint32 length;
    QByteArrayView preload;
};

// Reads a pack's tree through a window that moves along it. The game's own
// tree has 60,000 names and several MiB: read whole, its fresh memory took
// most of its reading time (3 ms of 3.4 ms for 3.9 MB, page by page), where
// a window of vpkTreeWindow bytes stays the same memory. A string or preload
// larger than the window widens it. The reader's steps are inline, their
// faults told by cold functions apart.
class TreeReader
{
public:
    TreeReader(QIODevice &file, qint64 base, qint64 size, qsizetype window)
        : file(file)
        , base(base)
        , size(size)
        , buffer(qsizetype(qMin<qint64>(size, qMax<qsizetype>(window, 1))), Qt::Uninitialized)
    { }
    // The next string, without its NUL, valid until the next step; false,
    // with `error` set, when the tree ends before its NUL.
    bool string(QByteArrayView &text)
    {
        for (qsizetype searched = at;;) {
            // memchr: QByteArrayView's search costs several times the scan
            // itself on names this short.
            const auto *nul = static_cast<const char *>(
                    std::memchr(buffer.constData() + searched, 0, size_t(filled - searched)));
            if (nul) {
                const qsizetype end = nul - buffer.constData();
                text = QByteArrayView(buffer.constData() + at, end - at);
                at = end + 1;
                return true;
            }
            searched = filled - at;
            if (!available(searched + 1))
                return unterminated();
            searched += at;
        }
    }
    // The next entry's fields and preload bytes, valid until the next step;
    // false, with `error` set, when they are cut off or do not end in 0xFFFF.
    bool entry(EntryFields &entry)
    {
        if (!available(entryFieldsSize))
            return entryCutOff();
        const char *fields = buffer.constData() + at;
        entry.crc = le32(fields);
        const quint16 preloadSize = le16(fields + 4);
        entry.archiveIndex = le16(fields + 6);
        entry.offset = le32(fields + 8);
        entry.length = le32(fields + 12);
        const quint16 terminator = le16(fields + 16);
        at += entryFieldsSize - 2;
        if (terminator != 0xFFFF)
            return badTerminator(terminator);
        at += 2;
        if (!available(preloadSize))
            return preloadPastTree(preloadSize);
        entry.preload = QByteArrayView(buffer.constData() + at, preloadSize);
        at += preloadSize;
        return true;
    }
    qint64 fileOffset() const { return base + passed + at; }
    VpkError error;

private:
    // Whether `count` bytes from `at` are in the window, read on when they
    // are not; false when the tree ends first or a read fails (`error` set).
    bool available(qsizetype count) { return filled - at >= count || moveOn(count); }
    bool moveOn(qsizetype count);
    Q_DECL_COLD_FUNCTION bool unterminated();
    Q_DECL_COLD_FUNCTION bool entryCutOff();
    Q_DECL_COLD_FUNCTION bool badTerminator(quint16 terminator);
    Q_DECL_COLD_FUNCTION bool preloadPastTree(quint16 preloadSize);
    Q_DECL_COLD_FUNCTION bool readFailed();
    QIODevice &file; // read on from the window's end
    qint64 base; // the tree's offset in the file
    qint64 size; // the tree's size
    QByteArray buffer; // the window: tree bytes from `passed` on
    qint64 passed = 0; // tree bytes before the window
    qsizetype filled = 0; // bytes of the window read
    qsizetype at = 0; // the next byte, in the window
};

bool TreeReader::moveOn(qsizetype count)
{
    // The bytes not yet taken move to the window's start.
    std::memmove(buffer.data(), buffer.constData() + at, size_t(filled - at));
    passed += at;
    filled -= at;
    at = 0;
    const qint64 left = size - passed;
    if (count > left)
        return false;
    if (count > buffer.size())
        buffer.resize(
                qsizetype(qMin<qint64>(left, qMax<qint64>(count, 2 * qint64(buffer.size())))));
    while (filled < count) {
        const qint64 got = file.read(buffer.data() + filled,
                                     qMin<qint64>(buffer.size() - filled, left - filled));
        if (got <= 0)
            return readFailed();
        filled += qsizetype(got);
    }
    return true;
}

bool TreeReader::readFailed()
{
    // The file shrank since its size was taken, or a read failed.
    const qint64 end = base + passed + filled;
    error = VpkError {VpkFault::CutOff, end,
                      QStringLiteral("the tree is cut off at byte %1").arg(end)};
    return false;
}

bool TreeReader::unterminated()
{
    if (error.fault != VpkFault::None)
        return false;
    error = VpkError {VpkFault::Unterminated, fileOffset(),
                      fileOffset() == base + size
                              ? QStringLiteral("the tree ends at byte %1, before the empty "
                                               "name that ends a level")
                                        .arg(fileOffset())
                              : QStringLiteral("the name at byte %1 has no terminating NUL "
                                               "before the tree's end at byte %2")
                                        .arg(fileOffset())
                                        .arg(base + size)};
    return false;
}

bool TreeReader::entryCutOff()
{
    if (error.fault != VpkFault::None)
        return false;
    error = VpkError {VpkFault::EntryCutOff, fileOffset(),
                      QStringLiteral("the entry at byte %1 is cut off by the tree's end at "
                                     "byte %2")
                              .arg(fileOffset())
                              .arg(base + size)};
    return false;
}

bool TreeReader::badTerminator(quint16 terminator)
{
    error = VpkError {VpkFault::BadTerminator, fileOffset(),
                      QStringLiteral("the entry's fields end at byte %1 in 0x%2, not in 0xFFFF")
                              .arg(fileOffset())
                              .arg(terminator, 4, 16, QLatin1Char('0'))};
    return false;
}

bool TreeReader::preloadPastTree(quint16 preloadSize)
{
    if (error.fault != VpkFault::None)
        return false;
    error = VpkError {VpkFault::PreloadPastTree, fileOffset(),
                      QStringLiteral("the %1 preload bytes at byte %2 run past the tree's end at "
                                     "byte %3")
                              .arg(preloadSize)
                              .arg(fileOffset())
                              .arg(base + size)};
    return false;
}

bool keptFolder(const QStringList &folders, QByteArrayView folder)
{
    if (folders.isEmpty())
        return true;
    // The game's own pack has thousands of folders, nearly all ASCII: those
    // are compared as they are, not decoded first (a quarter of the time its
    // tree takes).
    if (std::all_of(folder.begin(), folder.end(), [](char c) { return uchar(c) < 0x80; })) {
        const QLatin1StringView ascii(folder);
        return std::any_of(folders.cbegin(), folders.cend(), [ascii](const QString &wanted) {
            return wanted.size() == ascii.size() && ascii.compare(wanted, Qt::CaseInsensitive) == 0;
        });
    }
    const QString text = decodedName(folder);
    for (const QString &wanted : folders) {
        if (!text.isNull() && text.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The hash of `path` (whose UTF-8 is `bytes`) case-folded, so that paths
// equal but for letter case hash alike; `buffer` is room for the work.
size_t foldedHash(const QString &path, QByteArrayView bytes, QByteArray &buffer)
{
    bool ascii = true;
    buffer.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        ascii = ascii && uchar(c) < 0x80;
        buffer[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
    if (!ascii)
        buffer = path.toCaseFolded().toUtf8();
    return qHashBits(buffer.constData(), size_t(buffer.size()), QHashSeed::globalSeed());
}

// Reads the tree, `size` bytes at `base` of `file`, into `directory`; an
// error when it is malformed or cannot be read.
VpkError readTree(QIODevice &file, qint64 base, qint64 size, qsizetype window,
                  const QStringList &folders, VpkDirectory &directory)
{
    TreeReader reader(file, base, size, window);
    // The entry kept first for each hash of a case-folded path: a name listed
    // again finds its first one there (or, where two paths share a hash,
    // among all). Unlike a set of folded copies, it costs no string a path.
    QHash<size_t, qsizetype> keptByHash;
    QList<VpkEntry> &entries = directory.entries;
    // The reader's strings last until its next step: the extension and the
    // folder, kept over many steps, are copied.
    QByteArray extension, folder, path, buffer;
    QByteArrayView text;
    for (;;) {
        if (!reader.string(text))
            return reader.error;
        if (text.isEmpty())
            return {};
        extension = part(text).toByteArray();
        for (;;) {
            if (!reader.string(text))
                return reader.error;
            if (text.isEmpty())
                break;
            const bool kept = keptFolder(folders, part(text));
            if (kept)
                folder = part(text).toByteArray();
            for (;;) {
                if (!reader.string(text))
                    return reader.error;
                if (text.isEmpty())
                    break;
                if (kept) {
                    path.truncate(0);
                    if (!folder.isEmpty())
                        path.append(folder).append('/');
                    path.append(part(text));
                    if (!extension.isEmpty())
                        path.append('.').append(extension);
                }
                EntryFields fields;
                if (!reader.entry(fields))
                    return reader.error;
                if (!kept)
                    continue;
                VpkEntry entry;
                entry.path = safeBytes(path) ? decodedName(path) : QString();
                if (entry.path.isNull()) {
                    ++directory.unsafeNames;
                    continue;
                }
                const auto same = [&](const VpkEntry &other) {
                    return entry.path.compare(other.path, Qt::CaseInsensitive) == 0;
                };
                const size_t hash = foldedHash(entry.path, path, buffer);
                const auto first = keptByHash.constFind(hash);
                if (first != keptByHash.cend()
                    && (same(entries.at(*first))
                        || std::any_of(entries.cbegin(), entries.cend(), same))) {
                    ++directory.repeatedNames;
                    continue;
                }
                if (first == keptByHash.cend())
                    keptByHash.insert(hash, entries.size());
                entry.crc = fields.crc;
                entry.archiveIndex = fields.archiveIndex;
                entry.offset = fields.offset;
                entry.length = fields.length;
                entry.preload = fields.preload.toByteArray();
                entries.append(std::move(entry));
            }
        }
    }
}

} // namespace

namespace {

// Reads the directory of the pack `name` from `file`, open at its start.
VpkReadResult readOpenDirectory(QIODevice &file, const QString &name, const QStringList &folders,
                                qsizetype window)
{
    VpkReadResult result;
    const auto fail = [&](VpkFault fault, qint64 offset, const QString &reason) {
        result.error = {fault, offset, name + QStringLiteral(": ") + reason};
        return result;
    };
    const qint64 size = file.size();
    const QByteArray header = file.read(qMin<qint64>(size, headerSizeV2));
    if (header.size() < 4 || le32(header.constData()) != signature)
        return fail(VpkFault::NotPack, 0,
                    size == 0 ? QStringLiteral("not a pack: the file is empty")
                              : QStringLiteral("not a pack: no VPK signature at byte 0"));
    const quint32 version = header.size() < 8 ? 0 : le32(header.constData() + 4);
    if (header.size() >= 8 && version != 1 && version != 2)
        return fail(VpkFault::UnknownVersion, 4,
                    QStringLiteral("unknown VPK version %1: only versions 1 and 2 are read")
                            .arg(version));
    const qsizetype headerSize = version == 2 ? headerSizeV2 : headerSizeV1;
    if (header.size() < headerSize)
        return fail(VpkFault::CutOff, header.size(),
                    QStringLiteral("the header is cut off at byte %1").arg(header.size()));
    const quint32 treeSize = le32(header.constData() + 8);
    if (treeSize > vpkTreeBound)
        return fail(VpkFault::TooLarge, 8,
                    QStringLiteral("the tree has %1 bytes, over the bound of %2 bytes (64 MiB)")
                            .arg(treeSize)
                            .arg(vpkTreeBound));
    const qint64 treeEnd = headerSize + qint64(treeSize);
    if (treeEnd > size)
        return fail(VpkFault::CutOff, size,
                    QStringLiteral("the tree is cut off: it ends at byte %1, the file at byte %2")
                            .arg(treeEnd)
                            .arg(size));
    if (!file.seek(headerSize))
        return fail(VpkFault::Unreadable, headerSize,
                    QStringLiteral("cannot be read: %1").arg(file.errorString()));
    VpkDirectory directory;
    directory.version = int(version);
    directory.dataStart = treeEnd;
    const VpkError error = readTree(file, headerSize, treeSize, window, folders, directory);
    if (error.fault != VpkFault::None)
        return fail(error.fault, error.offset, error.reason);
    result.directory = std::move(directory);
    return result;
}

// Opens the pack at `packPath` into `file` and reads its directory, leaving
// the file open for its data.
VpkReadResult readDirectory(QFile &file, const QString &packPath, const QStringList &folders,
                            qsizetype window)
{
    VpkReadResult result;
    result.error = openFault(file, packPath);
    if (!result.ok())
        return result;
    return readOpenDirectory(file, QFileInfo(packPath).fileName(), folders, window);
}

} // namespace

const VpkEntry *findVpkEntry(const VpkDirectory &directory, QStringView path)
{
    for (const VpkEntry &entry : directory.entries) {
        if (path.compare(entry.path, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QString vpkArchivePath(const QString &packPath, quint16 index)
{
    const QString ending = QStringLiteral("_dir.vpk");
    if (!QFileInfo(packPath).fileName().endsWith(ending, Qt::CaseInsensitive))
        return {};
    // The path and ".vpk" keep their letter case; the number has at least three digits.
    return packPath.first(packPath.size() - ending.size()) + u'_'
            + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')) + packPath.last(4);
}

namespace {

// Reads `entry`'s bytes as readVpkFile does; from `pack`, when given, where
// its data lies in the pack itself.
VpkFileResult readFile(QFile *pack, const QString &packPath, const VpkDirectory &directory,
                       const VpkEntry &entry, qint64 maxBytes)
{
    VpkFileResult result;
    const qint64 total = entry.preload.size() + qint64(entry.length);
    if (total > maxBytes) {
        result.error = VpkError {VpkFault::TooLarge, -1,
                                 QStringLiteral("%1: %2 bytes, over the bound of %3 bytes")
                                         .arg(entry.path)
                                         .arg(total)
                                         .arg(maxBytes)};
        return result;
    }
    if (entry.length == 0) {
        result.bytes = entry.preload;
        return result;
    }
    const bool ownData = entry.archiveIndex == vpkOwnData;
    const QString dataPath = ownData ? packPath : vpkArchivePath(packPath, entry.archiveIndex);
    if (dataPath.isEmpty()) {
        result.error = VpkError {VpkFault::NoArchive, -1,
                                 QStringLiteral("%1: its data is in archive %2, but %3 is a single "
                                                "file, without numbered archives")
                                         .arg(entry.path)
                                         .arg(entry.archiveIndex)
                                         .arg(QFileInfo(packPath).fileName())};
        return result;
    }
    QFile archive;
    if (!ownData || !pack) {
        result.error = openFault(archive, dataPath);
        if (!result.ok()) {
            result.error.reason.prepend(entry.path + QStringLiteral(": "));
            return result;
        }
    }
    QFile &file = ownData && pack ? *pack : archive;
    const QString name = QFileInfo(dataPath).fileName();
    const qint64 start = (ownData ? directory.dataStart : 0) + qint64(entry.offset);
    const qint64 size = file.size();
    if (start + entry.length > size) {
        result.error
                = VpkError {VpkFault::OutsideFile, start,
                            QStringLiteral("%1: its %2 bytes at byte %3 lie past the end of %4 at "
                                           "byte %5")
                                    .arg(entry.path)
                                    .arg(entry.length)
                                    .arg(start)
                                    .arg(name)
                                    .arg(size)};
        return result;
    }
    QByteArray data;
    if (file.seek(start))
        data = file.read(entry.length);
    if (data.size() != qsizetype(entry.length)) {
        // The file shrank since its size was taken, or a read failed.
        result.error = VpkError {VpkFault::OutsideFile, start + data.size(),
                                 QStringLiteral("%1: %4 ends at byte %2, inside its %3 bytes")
                                         .arg(entry.path)
                                         .arg(start + data.size())
                                         .arg(entry.length)
                                         .arg(name)};
        return result;
    }
    result.bytes = entry.preload + data;
    return result;
}

} // namespace

VpkReadResult readVpkDirectory(const QString &packPath, const QStringList &folders)
{
    return readVpkDirectory(packPath, folders, vpkTreeWindow);
}

VpkReadResult readVpkDirectory(const QString &packPath, const QStringList &folders,
                               qsizetype window)
{
    QFile file;
    return readDirectory(file, packPath, folders, window);
}

VpkReadResult readVpkDirectory(QIODevice &device, const QString &name, const QStringList &folders)
{
    return readOpenDirectory(device, name, folders, vpkTreeWindow);
}

VpkFileResult readVpkFile(const QString &packPath, const VpkDirectory &directory,
                          const VpkEntry &entry, qint64 maxBytes)
{
    return readFile(nullptr, packPath, directory, entry, maxBytes);
}

VpkPack::VpkPack(const QString &packPath, const QStringList &folders)
    : path(packPath)
    , result(readDirectory(file, packPath, folders, vpkTreeWindow))
{ }

VpkFileResult VpkPack::readFile(const VpkEntry &entry, qint64 maxBytes)
{
    return ::readFile(result.ok() ? &file : nullptr, path, result.directory, entry, maxBytes);
}
