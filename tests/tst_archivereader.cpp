// SPDX-License-Identifier: MIT
// The archive reader on archives that others' tools made (the fixture
// archive_samples, tests/archives/make-samples.py), against what bsdtar
// lists and extracts from each.
#include "tst_archivereader.h"

#include "coresupport.h"
#include "io/archivereader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// No archive here has more; a reader that went round in circles would.
constexpr int entryLimit = 100000;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QJsonObject bsdtarOf(const QString &name)
{
    return QJsonDocument::fromJson(fileBytes(sample(name) + QStringLiteral(".bsdtar.json")))
            .object();
}

// A character of a name as bsdtar prints it: a backslash doubled, C's
// escapes for the control characters that have one, octal for the others,
// and for a byte beyond ASCII of a name that does not decode.
void appendShown(QString &shown, char32_t c, bool byte)
{
    static const char named[] = "abtnvfr";
    if (c == u'\\')
        shown += QStringLiteral("\\\\");
    else if (c >= 7 && c <= 13)
        shown += QStringLiteral("\\") + QLatin1Char(named[c - 7]);
    else if (c < 0x20 || c == 0x7F || (byte && c >= 0x80))
        shown += QStringLiteral("\\%1").arg(uint(c), 3, 8, QLatin1Char('0'));
    else
        shown += QString::fromUcs4(&c, 1);
}

// The path as bsdtar -tv shows it: as text where it decodes, else its bytes.
QString shownPath(const ArchiveEntry &entry)
{
    QString shown;
    if (!entry.path.contains(QChar::ReplacementCharacter)) {
        for (const char32_t c : entry.path.toUcs4())
            appendShown(shown, c, false);
    } else {
        for (const char byte : entry.rawPath)
            appendShown(shown, uchar(byte), true);
    }
    return shown;
}

QString kindLetter(ArchiveEntry::Kind kind)
{
    switch (kind) {
    case ArchiveEntry::File:
        return QStringLiteral("-");
    case ArchiveEntry::Folder:
        return QStringLiteral("d");
    case ArchiveEntry::SymbolicLink:
        return QStringLiteral("l");
    case ArchiveEntry::HardLink:
        return QStringLiteral("h");
    case ArchiveEntry::Other:
        break;
    }
    return QStringLiteral("?");
}

// An entry as a line of readArchive: bsdtar shows a size it does not know
// as 0, and a device's numbers in its place.
QString lineOf(const ArchiveEntry &entry)
{
    const QString size = entry.kind == ArchiveEntry::Other
            ? QStringLiteral("-")
            : QString::number(qMax<qint64>(0, entry.size));
    return kindLetter(entry.kind) + u' ' + size + u' ' + shownPath(entry);
}

// What bsdtar -tv listed, as readArchive's lines.
QStringList bsdtarLines(const QJsonObject &bsdtar)
{
    QStringList lines;
    for (const QJsonValue value : bsdtar[QStringLiteral("entries")].toArray()) {
        const QJsonObject entry = value.toObject();
        QString kind = entry[QStringLiteral("kind")].toString();
        if (!QStringLiteral("-dlh").contains(kind))
            kind = QStringLiteral("?");
        const QString size = kind == u"?"
                ? QStringLiteral("-")
                : QString::number(qint64(entry[QStringLiteral("size")].toDouble()));
        lines << kind + u' ' + size + u' ' + entry[QStringLiteral("path")].toString();
    }
    return lines;
}

// bsdtar -xO fills a link of 7z or rar, which store its target as data,
// with as many zeros, which the reader does not hand out: bsdtar's data is
// compared where there is no such link.
bool comparableData(const QString &name, const ArchiveReading &reading)
{
    if (!name.endsWith(QStringLiteral(".7z")) && !name.endsWith(QStringLiteral(".rar")))
        return true;
    for (const QString &line : reading.lines) {
        if (line.startsWith(u'l'))
            return false;
    }
    return true;
}

} // namespace

QString sample(const QString &name)
{
    return QDir(QStringLiteral(QUORVANE_ARCHIVE_SAMPLES)).filePath(name);
}

ArchiveReading readArchive(const QString &path, bool withData, qint64 blockSize, qint64 dataLimit)
{
    ArchiveReading reading;
    ArchiveReader reader;
    if (reader.open(path)) {
        QByteArray block(blockSize, '\0');
        while (reading.entries < entryLimit && reader.next()) {
            ++reading.entries;
            // bsdtar skips an entry without a name, saying so.
            if (!reader.entry().rawPath.isEmpty())
                reading.lines << lineOf(reader.entry());
            qint64 count = 0;
            while (withData && (count = reader.read(block.data(), blockSize)) > 0) {
                reading.bytes += count;
                if (reading.data.size() < dataLimit)
                    reading.data.append(block.constData(), count);
            }
        }
    }
    reading.error = reader.errorString();
    return reading;
}

QStringList samplesOfUnsaidEncoding()
{
    return {QStringLiteral("latin1.tar"), QStringLiteral("cp437.zip"),
            QStringLiteral("infozip-names.zip"),
            QStringLiteral("test_read_format_rar_unicode.rar")};
}

void ArchiveReaderTest::addBsdtarRow(const QString &name)
{
    QTest::newRow(qPrintable(name)) << name;
}

void ArchiveReaderTest::matchesBsdtar_data()
{
    QTest::addColumn<QString>("name");
    const QStringList found = QDir(QStringLiteral(QUORVANE_ARCHIVE_SAMPLES))
                                      .entryList({QStringLiteral("*.bsdtar.json")}, QDir::Files);
    QVERIFY2(found.size() > 80, "the fixture archive_samples has not made the samples");
    for (QString name : found) {
        name.chop(int(qstrlen(".bsdtar.json")));
        if (!samplesOfUnsaidEncoding().contains(name))
            addBsdtarRow(name);
    }
}

// What the reader lists, with the data left unread, is what bsdtar -tv lists,
// and it fails where bsdtar does, in libarchive's words; reading the data
// too, it reads what bsdtar -xO extracts. Of a sample that bsdtar went round
// in circles on, or out of room for, the reader comes to an end.
void ArchiveReaderTest::matchesBsdtar()
{
    QFETCH(QString, name);
    const QString path = sample(name);
    const QJsonObject bsdtar = bsdtarOf(name);
    // RAR 5 is not read at all: libarchive's reader of it is not safe.
    if (name.startsWith(QLatin1String("test_read_format_rar5_"))) {
        QCOMPARE(readArchive(path, false).error, QStringLiteral("Unrecognized archive format"));
        return;
    }
    const ArchiveReading listing = readArchive(path, false);
    const ArchiveReading reading = readArchive(path, true);
    QVERIFY(listing.entries < entryLimit);
    QVERIFY(reading.entries < entryLimit);
    const QString listErrors = bsdtar[QStringLiteral("listErrors")].toString();
    // bsdtar leaves out the entries whose names it cannot use, and of a
    // damaged rar it then lists the rest otherwise.
    if (!bsdtar[QStringLiteral("ended")].toBool()
        || listErrors.contains(QStringLiteral("empty or unreadable filename")))
        return;

    // Reading the data lists no entry that listing alone does not.
    QVERIFY(reading.lines.size() <= listing.lines.size());
    QCOMPARE(reading.lines, listing.lines.first(reading.lines.size()));
    QCOMPARE(listing.lines, bsdtarLines(bsdtar));
    QCOMPARE(!listing.error.isEmpty(), bsdtar[QStringLiteral("listFailed")].toBool());
    // Where libarchive gives no message, bsdtar prints "(null)", the reader its own.
    if (!listing.error.isEmpty() && !listErrors.contains(QStringLiteral("(null)")))
        QVERIFY2(listErrors.contains(listing.error),
                 qPrintable(listing.error + QStringLiteral(" is not in: ") + listErrors));
    if (!bsdtar[QStringLiteral("extractFailed")].toBool()) {
        QCOMPARE(reading.error, QString());
        if (comparableData(name, reading))
            QCOMPARE(reading.data, fileBytes(path + QStringLiteral(".bsdtar-data")));
    }
}

void ArchiveReaderTest::readsInBlocksOfAnySize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("blockSize");
    for (const char *name : {"infozip.zip", "p7zip.7z", "gnutar.tar.xz", "p7zip-bzip2.zip",
                             "test_read_format_rar.rar"}) {
        for (const qint64 size : {qint64(1), qint64(7), qint64(1) << 20})
            QTest::addRow("%s, blocks of %lld", name, size) << QString::fromLatin1(name) << size;
    }
}

// Blocks of one byte, of a few, of more than the reader hands libarchive:
// the same data, and that of bsdtar -xO.
void ArchiveReaderTest::readsInBlocksOfAnySize()
{
    QFETCH(QString, name);
    QFETCH(qint64, blockSize);
    const ArchiveReading reading = readArchive(sample(name), true, blockSize);
    QCOMPARE(reading.error, QString());
    const ArchiveReading usual = readArchive(sample(name), true);
    QCOMPARE(reading.data, usual.data);
    QCOMPARE(reading.lines, usual.lines);
    if (!bsdtarOf(name)[QStringLiteral("extractFailed")].toBool() && comparableData(name, reading))
        QCOMPARE(reading.data, fileBytes(sample(name) + QStringLiteral(".bsdtar-data")));
}

void ArchiveReaderTest::entriesAsStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("links, devices, climbing and rooted names (tar)")
            << "unusual.tar"
            << QStringList {"d 0 game/",
                            "- 9 game/file.txt",
                            "l 0 game/symlink",
                            "l 0 game/outside",
                            "h 0 game/hardlink",
                            "? - game/null",
                            "? - game/disk",
                            "? - game/fifo",
                            "- 7 ../climbs.txt",
                            "- 7 /rooted.txt",
                            "- 10 game/back\\\\slash.txt",
                            "- 8 game/bell\\a.txt"};
    // libarchive reads a zip's backslashes as the slashes that DOS tools meant.
    QTest::newRow("climbing, rooted and drive names, a name twice, a link (zip)")
            << "hostile.zip"
            << QStringList {"- 14 ../climbs.txt",  "- 12 /rooted.txt", "- 13 C:/drive.txt",
                            "- 15 back/slash.txt", "- 10 twice.txt",   "- 10 twice.txt",
                            "- 12 Größe.txt",      "- 10 café.txt",    "l 0 link"};
    QTest::newRow("folders, an empty file, a link (Info-ZIP)")
            << "infozip.zip"
            << QStringList {"d 0 campaign/",
                            "- 5800 campaign/readme.txt",
                            "- 0 campaign/empty.txt",
                            "l 0 campaign/link",
                            "d 0 campaign/empty folder/",
                            "d 0 campaign/maps/",
                            "- 70000 campaign/maps/c1m1.bsp"};
}

// Each entry's path, kind and size as its archive stores them, unchecked:
// written out here, apart from bsdtar.
void ArchiveReaderTest::entriesAsStored()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    const ArchiveReading reading = readArchive(sample(name), true);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.lines, lines);
}

void ArchiveReaderTest::namesDecoded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("zip, UTF-8 flag") << "hostile.zip" << QStringLiteral("Größe.txt");
    QTest::newRow("zip, UTF-8 flag, Latin-1 letters")
            << "hostile.zip" << QStringLiteral("café.txt");
    QTest::newRow("7z, UTF-16") << "p7zip-names.7z" << QStringLiteral("Größe.txt");
    QTest::newRow("pax, UTF-8") << "names.tar" << QStringLiteral("Größe.txt");
    QTest::newRow("pax, a long name")
            << "names.tar" << QStringLiteral("long/%1.txt").arg(QString(150, u'n'));
    QTest::newRow("rar, Unicode") << "test_read_format_rar_unicode.rar"
                                  << QStringLiteral(
                                             "表だよ/漢字長いファイル名long-filename-in-漢字.txt");
}

// Names beyond ASCII decoded as their archive says they are encoded,
// whatever the locale the test runs in.
void ArchiveReaderTest::namesDecoded()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    ArchiveReader reader;
    QVERIFY(reader.open(sample(name)));
    QStringList paths;
    while (reader.next())
        paths << reader.entry().path;
    QCOMPARE(reader.errorString(), QString());
    QVERIFY2(paths.contains(path), qPrintable(paths.join(u'\n')));
}

void ArchiveReaderTest::encryptedEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("zip, PKWARE's cipher") << "infozip-encrypted.zip";
    QTest::newRow("7z, AES") << "p7zip-encrypted.7z";
    QTest::newRow("rar") << "test_read_format_rar_encryption_data.rar";
}

// An encrypted entry is listed and said to be encrypted; reading its data
// fails, and the reader stops there.
void ArchiveReaderTest::encryptedEntries()
{
    QFETCH(QString, name);
    ArchiveReader reader;
    QVERIFY(reader.open(sample(name)));
    QVERIFY(reader.next());
    QVERIFY(reader.entry().encrypted);
    char block[512];
    qint64 count = 0;
    while ((count = reader.read(block, sizeof block)) > 0) { }
    QCOMPARE(count, -1);
    QVERIFY(!reader.errorString().isEmpty());
    const QString error = reader.errorString();
    QVERIFY(!reader.next());
    QCOMPARE(reader.errorString(), error);
    ArchiveReader plain;
    QVERIFY(plain.open(sample(QStringLiteral("infozip.zip"))));
    while (plain.next())
        QVERIFY(!plain.entry().encrypted);
}

void ArchiveReaderTest::encryptedHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("7z") << "p7zip-encrypted-header.7z";
    QTest::newRow("rar") << "test_read_format_rar_encryption_header.rar";
}

// An archive whose headers are encrypted lists nothing: libarchive says why.
void ArchiveReaderTest::encryptedHeaders()
{
    QFETCH(QString, name);
    const ArchiveReading reading = readArchive(sample(name), false);
    QCOMPARE(reading.entries, 0);
    QVERIFY2(reading.error.contains(QStringLiteral("encrypt"), Qt::CaseInsensitive),
             qPrintable(reading.error));
}

void ArchiveReaderTest::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not an archive") << "not-an-archive.txt"
                                    << "Unrecognized archive format";
    QTest::newRow("zip, cut short") << "truncated.zip"
                                    << "";
    QTest::newRow("tar.gz, cut short") << "truncated.tar.gz"
                                       << "truncated gzip input";
    QTest::newRow("7z, cut short") << "truncated.7z"
                                   << "";
    QTest::newRow("a terabyte said, a kilobyte there") << "huge-declared.tar"
                                                       << "Truncated";
    QTest::newRow("60000 bytes said to be 100") << "understated.zip"
                                                << "wrong size";
    QTest::newRow("rar, damaged") << "test_read_format_rar_invalid1.rar"
                                  << "";
}

// A damaged archive fails, with libarchive's message where it gives one,
// and its reader neither crashes nor hangs.
void ArchiveReaderTest::failures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const ArchiveReading reading = readArchive(sample(name), true);
    QVERIFY(!reading.error.isEmpty());
    QVERIFY2(reading.error.contains(reason), qPrintable(reading.error));
}

// The header's size is what the reader says; reading fails where the file
// ends, after no more than the file holds.
void ArchiveReaderTest::hugeDeclaredSize()
{
    const QString path = sample(QStringLiteral("huge-declared.tar"));
    ArchiveReader reader;
    QVERIFY(reader.open(path));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().size, qint64(1) << 40);
    QByteArray block(64 * 1024, '\0');
    qint64 total = 0;
    qint64 count = 0;
    while ((count = reader.read(block.data(), block.size())) > 0)
        total += count;
    QCOMPARE(count, -1);
    QVERIFY(total <= 1024);
    QVERIFY2(reader.errorString().contains(QStringLiteral("Truncated")),
             qPrintable(reader.errorString()));
    QVERIFY(reader.consumed() <= QFile(path).size());
}

// An entry that holds more than its header says fails before it hands out
// more: libarchive checks a zip entry's data against the size it gives.
void ArchiveReaderTest::understatedSize()
{
    ArchiveReader reader;
    QVERIFY(reader.open(sample(QStringLiteral("understated.zip"))));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().size, 100);
    char block[4096];
    qint64 total = 0;
    qint64 count = 0;
    while ((count = reader.read(block, sizeof block)) > 0)
        total += count;
    QCOMPARE(count, -1);
    QVERIFY(total <= reader.entry().size);
    QVERIFY2(reader.errorString().contains(QStringLiteral("wrong size")),
             qPrintable(reader.errorString()));
}

// Ten MiB of zeros stored in about ten KiB: what was consumed of the file
// grows as the data is read, never past the file, and tells the ratio.
void ArchiveReaderTest::consumedCountsStoredBytes()
{
    const QString path = sample(QStringLiteral("zeros.zip"));
    const qint64 fileSize = QFile(path).size();
    ArchiveReader reader;
    QCOMPARE(reader.consumed(), 0);
    QVERIFY(reader.open(path));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().size, 10 * 1024 * 1024);
    char block[4096];
    qint64 total = 0;
    qint64 count = 0;
    qint64 consumed = reader.consumed();
    while ((count = reader.read(block, sizeof block)) > 0) {
        total += count;
        QVERIFY(reader.consumed() >= consumed);
        consumed = reader.consumed();
        QVERIFY(consumed <= fileSize);
    }
    QCOMPARE(count, 0);
    QCOMPARE(total, 10 * 1024 * 1024);
    QVERIFY(consumed > 0);
    QVERIFY2(total / consumed > 500, qPrintable(QString::number(consumed)));
}

// An archive inside an archive reads as it does on its own; the outer one
// goes on after it.
void ArchiveReaderTest::archivesInsideAnArchive()
{
    ArchiveReader outer;
    QVERIFY(outer.open(sample(QStringLiteral("nested.zip"))));
    QVERIFY(outer.next());
    QCOMPARE(outer.entry().path, QStringLiteral("infozip.zip"));
    {
        // Without a file to seek in, a zip's entries are read from their own
        // headers, which hold no Unix modes: the link is a file holding its target.
        ArchiveReader inner;
        QVERIFY(inner.open(outer));
        QStringList paths;
        while (inner.next())
            paths << inner.entry().path;
        QCOMPARE(inner.errorString(), QString());
        QCOMPARE(paths,
                 QStringList({"campaign/", "campaign/readme.txt", "campaign/empty.txt",
                              "campaign/link", "campaign/empty folder/", "campaign/maps/",
                              "campaign/maps/c1m1.bsp"}));
        QVERIFY(inner.consumed() > 0);
    }
    QVERIFY(outer.next());
    QCOMPARE(outer.entry().path, QStringLiteral("gnutar.tar.gz"));
    ArchiveReader inner;
    QVERIFY(inner.open(outer));
    ArchiveReading reading;
    char block[1000];
    while (inner.next()) {
        qint64 count = 0;
        while ((count = inner.read(block, sizeof block)) > 0)
            reading.data.append(block, count);
        reading.lines << inner.entry().path;
    }
    QCOMPARE(inner.errorString(), QString());
    QVERIFY(inner.consumed() > 0 && inner.consumed() <= outer.entry().size);
    QCOMPARE(reading.data, readArchive(sample(QStringLiteral("gnutar.tar.gz")), true).data);
    QCOMPARE(reading.lines.size(), 7);
    QVERIFY(outer.next());
    QCOMPARE(outer.entry().path, QStringLiteral("truncated.zip"));
    QVERIFY(!outer.next());
    QCOMPARE(outer.errorString(), QString());
}

// A damaged archive inside a sound one fails alone.
void ArchiveReaderTest::damagedArchiveInsideAnArchive()
{
    ArchiveReader outer;
    QVERIFY(outer.open(sample(QStringLiteral("nested.zip"))));
    while (outer.next() && outer.entry().path != u"truncated.zip") { }
    QCOMPARE(outer.entry().path, QStringLiteral("truncated.zip"));
    ArchiveReader inner;
    bool failed = !inner.open(outer);
    char block[4096];
    while (!failed && inner.next()) {
        while (inner.read(block, sizeof block) > 0) { }
        failed = !inner.errorString().isEmpty();
    }
    QVERIFY(!inner.errorString().isEmpty());
    QCOMPARE(outer.errorString(), QString());
    QVERIFY(!outer.next());
    QCOMPARE(outer.errorString(), QString());
}

void ArchiveReaderTest::notAFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing there") << ""
                                   << "No such file";
    QTest::newRow("a folder") << "archive.zip/"
                              << "Not a regular file";
}

// Only a regular file is opened: anything else fails, unread.
void ArchiveReaderTest::notAFile()
{
    QFETCH(QString, entry);
    QFETCH(QString, error);
    const TemporaryFolder dir;
    const Entries made(dir.path(), entry.isEmpty() ? QStringList() : QStringList {entry});
    ArchiveReader reader;
    QVERIFY(!reader.open(dir.filePath(QStringLiteral("archive.zip"))));
    QCOMPARE(reader.errorString(), error);
    QVERIFY(!reader.next());
    QCOMPARE(made.fifoReaders(), 0);
}

// An empty file is an archive of no entries.
void ArchiveReaderTest::emptyFile()
{
    ArchiveReader reader;
    QVERIFY(reader.open(sample(QStringLiteral("empty.bin"))));
    QVERIFY(!reader.next());
    QCOMPARE(reader.errorString(), QString());
}

// With no current entry there is nothing to read: before open(), before the
// first next(), after the last; nor an archive inside it to open.
void ArchiveReaderTest::readWithoutAnEntry()
{
    char block[16];
    ArchiveReader reader;
    QCOMPARE(reader.read(block, sizeof block), -1);
    QVERIFY(!reader.next());
    QVERIFY(reader.open(sample(QStringLiteral("gnutar.tar"))));
    QCOMPARE(reader.read(block, sizeof block), -1);
    while (reader.next()) { }
    QCOMPARE(reader.read(block, sizeof block), -1);
    QCOMPARE(reader.errorString(), QString());
    ArchiveReader inner;
    QVERIFY(!inner.open(reader));
    QCOMPARE(inner.errorString(), QStringLiteral("The outer archive has no entry to read"));
}

// A reader opened again reads its new archive from the start, a failure
// before forgotten.
void ArchiveReaderTest::opensAgain()
{
    ArchiveReader reader;
    QVERIFY(!reader.open(sample(QStringLiteral("not-an-archive.txt"))));
    QVERIFY(!reader.errorString().isEmpty());
    for (int round = 0; round < 2; ++round) {
        QVERIFY(reader.open(sample(QStringLiteral("p7zip.7z"))));
        QCOMPARE(reader.errorString(), QString());
        QVERIFY(reader.next());
        QCOMPARE(reader.entry().path, QStringLiteral("campaign/"));
    }
    QVERIFY(reader.open(sample(QStringLiteral("names.tar"))));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().path, QStringLiteral("Größe.txt"));
}

QUORVANE_CORE_TEST_MAIN(ArchiveReaderTest)
