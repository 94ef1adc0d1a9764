// SPDX-License-Identifier: MIT
// The catalogue's tests with links, FIFOs and devices, which Unix folders hold.
#include "tst_catalogue.h"

#include "testsupport.h"

#include "catalogue/mapsfolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

// Runs the catalogue's shared tests with extra rows for links, FIFOs and devices, and adds tests
// of its own for such entries. The data slots call the base class's version first, then append
// rows to the columns it set up. The other tests lay out entries in a temporary folder, list them
// or start a window on them, and compare the result with expected lines. Where a test makes a
// FIFO, it also asks how many readers came to it, which must be none.
class CatalogueUnixTest : public CatalogueTest
{
    Q_OBJECT

protected slots:
    // Qt Test finds a test's _data slot by name, so these take the place of the base class's slots
    // and have to call them to keep the shared rows.
    void mapsFolder_data();
    void listing_data();
    void launcherFiles_data();

private slots:
    void listsAsQDirDoes();
    void linkLeadingOutOfTheMapsFolderLoads();
    void nonRegularEntriesAreNeverOpened();
};

void CatalogueUnixTest::mapsFolder_data()
{
    CatalogueTest::mapsFolder_data();
    QTest::newRow("maps is a link to a folder")
            << int(GameFolder::WithoutMaps) << QStringList({"real/", "maps -> real"}) << true;
}

void CatalogueUnixTest::listing_data()
{
    CatalogueTest::listing_data();
    QTest::newRow("links to a file or a folder listed")
            << QStringList({"sub/", "real.txt", "lf.launcher -> real.txt", "ld.launcher -> sub"})
            << QStringList({"ld.launcher", "lf.launcher"});
    // Qt's default filter: entries that are neither file, folder nor link
    // are not listed, and links that lead nowhere are not either.
    QTest::newRow("FIFO not listed, a link to one is")
            << QStringList({"f.launcher|", "l.launcher -> f.launcher"})
            << QStringList({"l.launcher"});
    // Both names end in .launcher, yet neither link resolves: one target is missing, the other
    // link leads back to itself. The expected list is therefore empty.
    QTest::newRow("dangling link and link loop left out")
            << QStringList({"gone.launcher -> missing", "loop.launcher -> loop.launcher"})
            << QStringList();
}

void CatalogueUnixTest::launcherFiles_data()
{
    CatalogueTest::launcherFiles_data();
    const QStringList fifo("fifo|");
    QTest::newRow("link to a file") << "x.launcher -> real.txt" << true << fifo;
    QTest::newRow("link to a folder") << "x.launcher -> sub" << false << fifo;
    QTest::newRow("FIFO") << "x.launcher|" << false << fifo;
    QTest::newRow("link to a FIFO") << "x.launcher -> fifo" << false << fifo;
    QTest::newRow("link to a device") << "x.launcher -> /dev/null" << false << fifo;
    QTest::newRow("link loop") << "x.launcher -> x.launcher" << false << fifo;
    QTest::newRow("dangling link") << "x.launcher -> missing" << false << fifo;
}

// The listing is QDir's with its defaults: the same entries, kinds and
// order, names that only letter case tells apart and names that are not
// UTF-8 included.
void CatalogueUnixTest::listsAsQDirDoes()
{
    QTemporaryDir dir;
    QStringList names = {"real.txt",           "sub/",
                         "f.launcher|",        "lf.launcher -> real.txt",
                         "ld.launcher -> sub", "lp.launcher -> f.launcher",
                         ".hidden.launcher",   "dev.launcher -> /dev/null",
                         "x.launcher.txt",     "gone.launcher -> missing",
                         "folder.LAUNCHER/",   "loop.launcher -> loop.launcher"};
    // More names than a sort by insertion alone takes, in pairs alike but
    // for their letter case.
    for (int i = 0; i < 48; ++i) {
        // Each pair shares a number through i / 2: 0 and 1 give camp0.LAUNCHER and Camp0.launcher,
        // 4 and 5 give camp2.launcher and Camp2.launcher. The suffix changes every third name, so
        // both parts vary in case.
        names.append(QStringLiteral("%1%2.%3")
                             .arg(i % 2 ? QStringLiteral("Camp") : QStringLiteral("camp"))
                             .arg(i / 2)
                             .arg(i % 3 ? QStringLiteral("launcher") : QStringLiteral("LAUNCHER")));
    }
    const Entries made(dir.path(), names);
    const QByteArray folder = QFile::encodeName(dir.path());
    const QList<QByteArray> undecodable = {"caf\xe9.launcher", "\xff.LAUNCHER"};
    for (const QByteArray &name : undecodable) {
        // Made through the system call because the name has to reach the folder as these exact
        // bytes. O_EXCL makes a leftover file of that name fail the test.
        const int fd = ::open(folder + '/' + name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const auto line = [](const QString &name, bool file) {
        return name + (file ? QStringLiteral(": file") : QStringLiteral(": other"));
    };
    QStringList expected;
    for (const QFileInfo &entry : QDir(dir.path(), QStringLiteral("*.launcher"),
                                       QDir::Name | QDir::IgnoreCase, QDir::AllEntries)
                                          .entryInfoList())
        expected.append(line(entry.fileName(), entry.isFile()));
    QStringList listed;
    for (const LauncherEntry &entry : listLauncherEntries(QDir(dir.path())))
        listed.append(line(entry.name, entry.file));
    // Removed before the comparisons: a failing QCOMPARE returns at once and would leave behind
    // files that Qt's own listing does not name.
    for (const QByteArray &name : undecodable)
        ::unlink(folder + '/' + name);
    // 48 numbered names plus lf, ld, lp, dev and folder make 53. The fixed count keeps two
    // listings that are wrong in the same way, such as both empty, from passing as equal.
    QCOMPARE(expected.size(), 53);
    QCOMPARE(listed, expected);
    QCOMPARE(made.fifoReaders(), 0);
}

// A link in the maps folder to a launcher file outside it loads as the file.
void CatalogueUnixTest::linkLeadingOutOfTheMapsFolderLoads()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("same.launcher"), "Same\ncooperative\none\n\n\n\nm1\n");
    // The link's target is relative to left4dead/maps, so ../../outside.txt is outside.txt in the
    // game folder itself.
    const Entries made(game.path(),
                       {"outside.txt", "left4dead/maps/link.launcher -> ../../outside.txt"},
                       cooperative("Linked"));
    const StartedWindow started(game.path());
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(treeLines(started.tree()),
             QStringList({"Cooperative", "  Linked||||m_Linked", "  Same|one|||m1", "Versus",
                          "Survival"}));
}

void CatalogueUnixTest::nonRegularEntriesAreNeverOpened()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("b.launcher"), cooperative("Valid"));
    // b.launcher is the only regular file, with a FIFO before it and two links and a folder after
    // it, so the listing has to pass over entries on both sides to show "Valid" alone.
    const Entries made(
            game.mapsPath(),
            {"a.launcher|", "c.launcher -> a.launcher", "d.launcher -> /dev/null", "e.launcher/"});
    const StartedWindow started(game.path());
    QCOMPARE(made.fifoReaders(), 0);
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))),
             QStringList("Valid"));
}

QUORVANE_PLATFORM_TESTS(CatalogueUnixTest);
#include "tst_catalogue_unix.moc"
