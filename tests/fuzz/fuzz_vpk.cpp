// SPDX-License-Identifier: MIT
// Fuzzes the pack reader. The input is a pack, written as pak_dir.vpk and,
// the same bytes, as its first archive pak_000.vpk, in a folder in memory
// where one is. Beyond crashes, hangs and sanitizer faults it checks that a
// failure says where, within the file; that a reading through a small
// window, and one of a pack kept open, is the same; that every entry kept
// has a safe name, listed once, letter case ignored; that the entries of one
// folder asked for are among all; and that every file read keeps its bound
// and is the bytes its entry names: the preload bytes, then the input's
// bytes at its offset.
#include "formats/vpk.h"
#include "fuzzcheck.h"
#include "fuzzfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The file bound of this run: inputs are small, their claims are not.
constexpr qint64 maxBytes = 4096;

// Whether `path` names a file inside the pack only: the rule as written in
// formats/vpk.h, checked here on the text.
bool safe(const QString &path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\' || c == u':')
            return false;
    }
    for (const QString &segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString pack
            = fuzzFolder(QStringLiteral("fuzz_vpk")).filePath(QStringLiteral("pak_dir.vpk"));
    writeFuzzFile(pack, input);
    writeFuzzFile(fuzzFolder(QStringLiteral("fuzz_vpk")).filePath(QStringLiteral("pak_000.vpk")),
                  input);

    const VpkReadResult reading = readVpkDirectory(pack);
    // Through a window smaller than the tree, each string and entry may
    // cross its end: the reading is the same.
    FUZZ_CHECK(readVpkDirectory(pack, {}, qsizetype(1 + size % 23)) == reading);
    if (!reading.ok()) {
        FUZZ_CHECK(reading.directory.entries.isEmpty());
        FUZZ_CHECK(!reading.error.reason.isEmpty());
        FUZZ_CHECK(reading.error.offset >= 0 && reading.error.offset <= qint64(size));
        FUZZ_CHECK(reading.error.fault >= VpkFault::NotPack
                   && reading.error.fault <= VpkFault::PreloadPastTree);
        return 0;
    }
    const VpkDirectory &directory = reading.directory;
    FUZZ_CHECK(directory.version == 1 || directory.version == 2);
    FUZZ_CHECK(directory.dataStart <= qint64(size));
    QSet<QString> seen;
    qint64 preloads = 0;
    for (const VpkEntry &entry : directory.entries) {
        FUZZ_CHECK(safe(entry.path));
        const QString folded = entry.path.toCaseFolded();
        FUZZ_CHECK(!seen.contains(folded));
        seen.insert(folded);
        FUZZ_CHECK(findVpkEntry(directory, entry.path) == &entry);
        preloads += entry.preload.size();
    }
    FUZZ_CHECK(preloads <= directory.dataStart);

    const VpkReadResult missions = readVpkDirectory(pack, {QStringLiteral("missions")});
    FUZZ_CHECK(missions.ok());
    for (const VpkEntry &entry : missions.directory.entries) {
        FUZZ_CHECK(entry.path.startsWith(QStringLiteral("missions/"), Qt::CaseInsensitive));
        FUZZ_CHECK(findVpkEntry(directory, entry.path));
    }

    VpkPack open(pack);
    FUZZ_CHECK(open.reading() == reading);
    for (const VpkEntry &entry :
         directory.entries.first(qMin<qsizetype>(64, directory.entries.size()))) {
        const VpkFileResult file = readVpkFile(pack, directory, entry, maxBytes);
        const VpkFileResult fromOpen = open.readFile(entry, maxBytes);
        FUZZ_CHECK(fromOpen.bytes == file.bytes && fromOpen.error == file.error);
        if (!file.ok()) {
            FUZZ_CHECK(file.bytes.isEmpty() && !file.error.reason.isEmpty());
            FUZZ_CHECK(file.error.fault == VpkFault::TooLarge
                       || file.error.fault == VpkFault::Missing
                       || file.error.fault == VpkFault::OutsideFile);
            continue;
        }
        FUZZ_CHECK(file.bytes.size() <= maxBytes);
        FUZZ_CHECK(file.bytes.size() == entry.preload.size() + qint64(entry.length));
        FUZZ_CHECK(file.bytes.startsWith(entry.preload));
        if (entry.length > 0) {
            // Archives past the first are missing here.
            FUZZ_CHECK(entry.archiveIndex == vpkOwnData || entry.archiveIndex == 0);
            const qint64 start = (entry.archiveIndex == vpkOwnData ? directory.dataStart : 0)
                    + qint64(entry.offset);
            FUZZ_CHECK(file.bytes.sliced(entry.preload.size())
                       == input.sliced(start, entry.length));
        }
    }
    return 0;
}
