// SPDX-License-Identifier: MIT
// The pack reader against the npm package vpk, which runs on the Linux side
// only, and on the entries Unix alone has: FIFOs and links.
#include "tst_vpk.h"

#include "coresupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class VpkUnixTest : public VpkTest
{
    Q_OBJECT

protected slots:
    void npmReaderReadsTheSame_data();
    void badArchiveFailsItsFilesOnly_data();
    void packThatIsNotAFile_data();

private slots:
    void npmReaderReadsTheSame();
    void fifoPackIsNotOpenedForReading();
};

void VpkUnixTest::npmReaderReadsTheSame_data()
{
    addGoodPacks();
}

void VpkUnixTest::badArchiveFailsItsFilesOnly_data()
{
    VpkTest::badArchiveFailsItsFilesOnly_data();
    QTest::newRow("a FIFO") << "pak01_001.vpk|" << VpkFault::NotRegular;
    QTest::newRow("a link to /dev/zero") << "pak01_001.vpk -> /dev/zero" << VpkFault::NotRegular;
    QTest::newRow("a link that leads nowhere") << "pak01_001.vpk -> gone" << VpkFault::Missing;
}

void VpkUnixTest::packThatIsNotAFile_data()
{
    VpkTest::packThatIsNotAFile_data();
    QTest::newRow("a link to /dev/zero") << "addon.vpk -> /dev/zero" << VpkFault::NotRegular;
    QTest::newRow("a link to a folder") << "addon.vpk -> /" << VpkFault::NotRegular;
    QTest::newRow("a link that leads nowhere") << "addon.vpk -> gone" << VpkFault::Missing;
}

// The npm package vpk reads every good pack as Quorvane does, so the writer
// and the reader here cannot share a misreading of the format.
void VpkUnixTest::npmReaderReadsTheSame()
{
    QFETCH(QList<VpkPackFile>, files);
    QFETCH(int, version);
    QFETCH(bool, dirName);
    const QString script = QStringLiteral(QUORVANE_VPK_READ);
    if (!QFileInfo::exists(QFileInfo(script).dir().filePath(QStringLiteral("node_modules/vpk"))))
        QFAIL("the npm package vpk is not installed beside " QUORVANE_VPK_READ
              ": the test fixture npm_vpk installs it");
    const QTemporaryDir dir;
    const QString path = writeVpkPack(dir.path(), QStringLiteral("pak01"),
                                      vpkPackBytes(files, version), dirName);

    const ChildRun run = runProgram(QStringLiteral(QUORVANE_NODE), {script, path}, dir.path());
    QVERIFY2(run.finished && run.exitCode == 0, run.errors.constData());
    QMap<QString, QByteArray> byNpm;
    for (const QString &line : run.lines) {
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.size(), 2);
        byNpm.insert(QString::fromUtf8(QByteArray::fromHex(parts.at(0).toLatin1())),
                     QByteArray::fromHex(parts.at(1).toLatin1()));
    }
    QString error;
    const QMap<QString, QByteArray> byQuorvane = readContents(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(byNpm, expectedContents(files));
    QCOMPARE(byQuorvane, byNpm);
}

// A FIFO as the pack is not read, and the reading does not wait for a writer.
void VpkUnixTest::fifoPackIsNotOpenedForReading()
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("addon.vpk"));
    const FifoWatch fifo(path);
    QCOMPARE(readVpkDirectory(path).error.fault, VpkFault::NotRegular);
    QCOMPARE(fifo.readersReleased(), 0);
}

QUORVANE_PLATFORM_TESTS(VpkUnixTest);
#include "tst_vpk_unix.moc"
