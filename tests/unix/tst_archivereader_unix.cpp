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
    void namesAsBytes_data();
    void namesAsBytes();
    void linkToAnArchive();
};

// bsdtar reads names as this platform does.
void ArchiveReaderUnixTest::matchesBsdtar_data()
{
    ArchiveReaderTest::matchesBsdtar_data();
    for (const QString &name : samplesOfUnsaidEncoding())
        addBsdtarRow(name);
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

void ArchiveReaderUnixTest::namesAsBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("path");
    QTest::newRow("tar, Latin-1") << "latin1.tar" << QByteArray("caf\xe9.txt")
                                  << QStringLiteral("caf\uFFFD.txt");
    QTest::newRow("zip, code page 437")
            << "cp437.zip" << QByteArray("caf\x82.txt") << QStringLiteral("caf\uFFFD.txt");
    QTest::newRow("Info-ZIP, UTF-8 unsaid")
            << "infozip-names.zip" << QStringLiteral("Größe.txt").toUtf8()
            << QStringLiteral("Größe.txt");
    QTest::newRow("pax, UTF-8") << "names.tar" << QStringLiteral("Größe.txt").toUtf8()
                                << QStringLiteral("Größe.txt");
}

// A name stored in no encoding that the archive says keeps its bytes; its
// text is their decoding as UTF-8, the bytes that do not decode replaced.
void ArchiveReaderUnixTest::namesAsBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, path);
    ArchiveReader reader;
    QVERIFY(reader.open(sample(name)));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().rawPath, rawPath);
    QCOMPARE(reader.entry().path, path);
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
