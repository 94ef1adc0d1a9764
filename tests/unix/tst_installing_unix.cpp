// SPDX-License-Identifier: MIT
// Where a replaced file goes on Unix: the XDG trash below the user's data
// folder, made when missing, never a trash in the working folder, which Qt
// alone would make there when the data folder is missing.
#include "tst_installing.h"

#include <QTest>

class InstallingUnixTest : public InstallingTest
{
    Q_OBJECT

private slots:
    void replacedFileInTheXdgTrash();
};

void InstallingUnixTest::replacedFileInTheXdgTrash()
{
    GameFolder game;
    writeFile(game.mapsPath() + QStringLiteral("/c1.bsp"), "old map!");
    MemoryOffer offer;
    offer.add(QStringLiteral("maps/c1.bsp"), "new map!");
    const QString share = data.filePath(QStringLiteral("not yet/share"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(share));
    const WorkingFolder here(game.path());
    const Installed installed = install(game.path(), offer);
    QVERIFY(installed.result.installed);
    QCOMPARE(readAll(game.mapsPath() + QStringLiteral("/c1.bsp")), QByteArray("new map!"));
    QCOMPARE(readAll(share + QStringLiteral("/Trash/files/c1.bsp")), QByteArray("old map!"));
    QVERIFY(readAll(share + QStringLiteral("/Trash/info/c1.bsp.trashinfo")).contains("Path="));
    QCOMPARE(QDir(game.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"left4dead", "left4dead.exe"}));
}

QUORVANE_PLATFORM_TESTS(InstallingUnixTest);
#include "tst_installing_unix.moc"
