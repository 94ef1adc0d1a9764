// SPDX-License-Identifier: MIT
// The archive reader on Windows: names stored in no encoding that their
// archive says, as libarchive reads them there.
#include "tst_archivereader.h"

#include "coresupport.h"

#include <QTest>

class ArchiveReaderWindowsTest : public ArchiveReaderTest
{
    Q_OBJECT

private slots:
    void namesAsLatin1_data();
    void namesAsLatin1();
};

void ArchiveReaderWindowsTest::namesAsLatin1_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::newRow("tar, Latin-1") << "latin1.tar" << QByteArray("caf\xe9.txt");
    QTest::newRow("zip of DOS, code page 437") << "cp437.zip" << QByteArray("caf\x82.txt");
    QTest::newRow("Info-ZIP, UTF-8 unsaid")
            << "infozip-names.zip" << QStringLiteral("Größe.txt").toUtf8();
}

// A name stored in no encoding that the archive says keeps its bytes; in the
// C locale that a Windows program starts in, libarchive takes each for the
// character of its number, as Latin-1 does.
void ArchiveReaderWindowsTest::namesAsLatin1()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, rawPath);
    ArchiveReader reader;
    QVERIFY(reader.open(sample(name)));
    QVERIFY(reader.next());
    QCOMPARE(reader.entry().rawPath, rawPath);
    QCOMPARE(reader.entry().path, QString::fromLatin1(rawPath));
}

QUORVANE_PLATFORM_TESTS(ArchiveReaderWindowsTest);
#include "tst_archivereader_win.moc"
