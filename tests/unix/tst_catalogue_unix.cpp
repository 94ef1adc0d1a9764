// SPDX-License-Identifier: MIT
// The catalogue's tests with links, FIFOs and devices, which Unix folders hold.
#include "tst_catalogue.h"

#include "testsupport.h"

#include <QTest>
#include <QTreeWidget>

// Adds links, FIFOs and devices to the inherited catalogue tests. Qt Test looks up a test's _data
// slot by name in the most derived class, so the three slots here feed the inherited tests; each
// calls its base version first, since that one declares the columns. The two tests of its own make
// the entries, start a window on the folder and then compare the tree, the message boxes and the
// count of FIFO readers.
class CatalogueUnixTest : public CatalogueTest
{
    Q_OBJECT

protected slots:
    void mapsFolder_data();
    void listing_data();
    void launcherFiles_data();

private slots:
    void linkLeadingOutOfTheMapsFolderLoads();
    void nonRegularEntriesAreNeverOpened();
};

void CatalogueUnixTest::mapsFolder_data()
{
    CatalogueTest::mapsFolder_data();
    // The folder starts without maps, which leaves that name free for the link.
    QTest::newRow("maps is a link to a folder")
            << int(GameFolder::WithoutMaps) << QStringList({"real/", "maps -> real"}) << true;
}

void CatalogueUnixTest::listing_data()
{
    CatalogueTest::listing_data();
    // In these lists a trailing "/" makes a folder, a trailing "|" a FIFO, and "->" a link to what
    // follows it.
    QTest::newRow("links to a file or a folder listed")
            << QStringList({"sub/", "real.txt", "lf.launcher -> real.txt", "ld.launcher -> sub"})
            << QStringList({"ld.launcher", "lf.launcher"});
    // Qt's default filter: entries that are neither file, folder nor link
    // are not listed, and links that lead nowhere are not either.
    QTest::newRow("FIFO not listed, a link to one is")
            << QStringList({"f.launcher|", "l.launcher -> f.launcher"})
            << QStringList({"l.launcher"});
    QTest::newRow("dangling link and link loop left out")
            << QStringList({"gone.launcher -> missing", "loop.launcher -> loop.launcher"})
            << QStringList();
}

void CatalogueUnixTest::launcherFiles_data()
{
    CatalogueTest::launcherFiles_data();
    // Every row below also gets this FIFO, so that "x.launcher -> fifo" has something to lead to.
    const QStringList fifo("fifo|");
    QTest::newRow("link to a file") << "x.launcher -> real.txt" << true << fifo;
    QTest::newRow("link to a folder") << "x.launcher -> sub" << false << fifo;
    QTest::newRow("FIFO") << "x.launcher|" << false << fifo;
    QTest::newRow("link to a FIFO") << "x.launcher -> fifo" << false << fifo;
    QTest::newRow("link to a device") << "x.launcher -> /dev/null" << false << fifo;
    QTest::newRow("link loop") << "x.launcher -> x.launcher" << false << fifo;
    QTest::newRow("dangling link") << "x.launcher -> missing" << false << fifo;
}

// A link in the maps folder to a launcher file outside it loads as the file.
void CatalogueUnixTest::linkLeadingOutOfTheMapsFolderLoads()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("same.launcher"), "Same\ncooperative\none\n\n\n\nm1\n");
    // The link's target is read from the link's own folder: two steps up from left4dead/maps is
    // the game folder, where outside.txt lies.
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
    // The valid file sorts between the FIFO and the other entries, so loading has to get past a
    // bad entry on either side of it.
    const Entries made(
            game.mapsPath(),
            {"a.launcher|", "c.launcher -> a.launcher", "d.launcher -> /dev/null", "e.launcher/"});
    const StartedWindow started(game.path());
    // Zero readers means that neither the FIFO's own name nor the link c.launcher led to its being
    // opened.
    QCOMPARE(made.fifoReaders(), 0);
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))),
             QStringList("Valid"));
}

QUORVANE_PLATFORM_TESTS(CatalogueUnixTest);
#include "tst_catalogue_unix.moc"
