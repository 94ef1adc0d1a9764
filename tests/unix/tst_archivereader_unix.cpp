// SPDX-License-Identifier: MIT
// The archive reader on what Unix alone has: FIFOs, devices and links in
// the place of an archive, and names read as bytes.
#include "tst_archivereader.h"

#include "coresupport.h"

#include <QTest>

class ArchiveReaderUnixTest : public ArchiveReaderTest
{
    Q_OBJECT

protected slots:
    void matchesBsdtar_data();
    void notAFile_data();

private slots:
    void namesAsBytes();
    void linkToAnArchive();
};

void ArchiveReaderUnixTest::matchesBsdtar_data()
{
    ArchiveReaderTest::matchesBsdtar_data();
    addBsdtarRow(QStringLiteral("latin1.tar"));
}

void ArchiveReaderUnixTest::notAFile_data()
{
    ArchiveReaderTest::notAFile_data();
    QTest::newRow("a FIFO") << "archive.zip|"
                            << "Not a regular file";
    QTest::newRow("a link to /dev/zero") << "archive.zip -> /dev/zero"
                                         << "Not a regular file";
    QTest::newRow("a link that leads nowhere") << "archive.zip -> gone"
                                               << "No such file";
}

// A name that the archive stores as bytes in no encoding it names keeps
// them; its text is their decoding as UTF-8, the bytes that do not decode
// replaced. UTF-8 names are the same bytes as their text.
void ArchiveReaderUnixTest::namesAsBytes()
{
    ArchiveReader reader;
    QVERIFY(reader.open(sample(QStringLiteral("latin1.tar"))));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().rawPath, QByteArray("caf\xe9.txt"));
    QCOMPARE(reader.entry().path, QStringLiteral("caf\uFFFD.txt"));
    QVERIFY(reader.open(sample(QStringLiteral("names.tar"))));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().rawPath, QStringLiteral("Größe.txt").toUtf8());
}

// A link to an archive is followed.
void ArchiveReaderUnixTest::linkToAnArchive()
{
    const TemporaryFolder dir;
    const Entries made(dir.path(), {"archive.7z -> " + sample(QStringLiteral("p7zip.7z"))});
    ArchiveReader reader;
    QVERIFY(reader.open(dir.filePath(QStringLiteral("archive.7z"))));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().path, QStringLiteral("campaign/"));
}

QUORVANE_PLATFORM_TESTS(ArchiveReaderUnixTest);
#include "tst_archivereader_unix.moc"
