// SPDX-License-Identifier: MIT
// Fuzzes the archive reader: the input is an archive file. Every entry is
// drained in small blocks of varying size, and the first one is also opened
// as an archive inside it, drained the same way. Beyond crashes, hangs and
// sanitizer faults it checks that a failure is final and says why, that no
// read hands out more than asked, and that what was consumed of the file
// only grows and never passes its end.
#include "fuzzcheck.h"
#include "fuzzfiles.h"
#include "io/archivereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What one input may yield: enough for every seed, little enough for a
// bomb's input to end within the run's time-out.
constexpr qint64 dataBudget = 1024 * 1024;
constexpr int entryBudget = 4096;

void checkFailed(ArchiveReader &reader)
{
    const QString error = reader.errorString();
    FUZZ_CHECK(!error.isEmpty());
    char byte;
    FUZZ_CHECK(!reader.next());
    FUZZ_CHECK(reader.read(&byte, 1) == -1);
    FUZZ_CHECK(reader.errorString() == error);
}

// Drains the current entry in blocks of 1 to 61 bytes; whether it ended
// without a failure.
bool drain(ArchiveReader &reader, qint64 &budget, qint64 limit, size_t seed)
{
    char block[61];
    qint64 consumed = reader.consumed();
    for (size_t round = seed;; ++round) {
        const qint64 asked = qint64(1 + round % sizeof block);
        const qint64 count = reader.read(block, asked);
        FUZZ_CHECK(count >= -1 && count <= asked);
        FUZZ_CHECK(reader.consumed() >= consumed);
        consumed = reader.consumed();
        FUZZ_CHECK(limit < 0 || consumed <= limit);
        if (count < 0) {
            checkFailed(reader);
            return false;
        }
        budget -= count;
        if (count == 0 || budget <= 0)
            return true;
    }
}

// Lists and drains the reader's entries; the first is opened as an archive
// too when `nested`. `limit` is what the reader may consume, -1 unknown.
void readAll(ArchiveReader &reader, qint64 &budget, qint64 limit, size_t seed, bool nested)
{
    for (int entries = 0; entries < entryBudget && budget > 0; ++entries) {
        if (!reader.next()) {
            if (!reader.errorString().isEmpty())
                checkFailed(reader);
            return;
        }
        const ArchiveEntry &entry = reader.entry();
        FUZZ_CHECK(entry.size >= -1);
        FUZZ_CHECK(entry.kind >= ArchiveEntry::File && entry.kind <= ArchiveEntry::Other);
        if (nested && entries == 0) {
            ArchiveReader inner;
            if (inner.open(reader))
                readAll(inner, budget, -1, seed + 1, false);
            else
                checkFailed(inner);
            if (!reader.errorString().isEmpty()) {
                checkFailed(reader);
                return;
            }
        }
        if (!drain(reader, budget, limit, seed + size_t(entries)))
            return;
    }
}

} // namespace

// libarchive asks for as much memory as a hostile header says and copes when
// malloc says no, as malloc does outside AddressSanitizer.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path
            = fuzzFolder(QStringLiteral("fuzz_archive")).filePath(QStringLiteral("input"));
    writeFuzzFile(path, input);
    ArchiveReader reader;
    if (!reader.open(path)) {
        checkFailed(reader);
        return 0;
    }
    qint64 budget = dataBudget;
    readAll(reader, budget, qint64(size), size, true);
    return 0;
}
