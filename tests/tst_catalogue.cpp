// SPDX-License-Identifier: MIT
#include "tst_catalogue.h"

#include "testsupport.h"

#include "catalogue/mapsfolder.h"

#include <QApplication>
#include <QLabel>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>

static const QStringList emptyCatalogue = {"Cooperative", "Versus", "Survival"};

void CatalogueTest::mapsFolder_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("found");
    QTest::newRow("maps") << int(GameFolder::WithMaps) << QStringList() << true;
    QTest::newRow("no left4dead") << int(GameFolder::WithoutLeft4Dead) << QStringList() << false;
    QTest::newRow("no maps") << int(GameFolder::WithoutMaps) << QStringList() << false;
    QTest::newRow("maps is a file") << int(GameFolder::WithoutMaps) << QStringList("maps") << false;
}

void CatalogueTest::mapsFolder()
{
    QFETCH(int, layout);
    QFETCH(QStringList, entries);
    QFETCH(bool, found);
    const GameFolder game {GameFolder::Layout(layout)};
    const Entries made(game.path() + QStringLiteral("/left4dead"), entries);
    // The Steam spelling of a game folder, doubled slashes and all.
    const QDir gameDir(game.path() + QStringLiteral("//"));
    const std::optional<QDir> maps = findMapsFolder(gameDir);
    QCOMPARE(bool(maps), found);
    if (found)
        QCOMPARE(maps->canonicalPath(), QDir(game.mapsPath()).canonicalPath());
}

void CatalogueTest::listing_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("lower-cased names")
            << QStringList({"gamma.launcher", "Beta.launcher", "alpha.launcher", "_x.launcher"})
            << QStringList({"_x.launcher", "alpha.launcher", "Beta.launcher", "gamma.launcher"});
    QTest::newRow("code by code, not by locale or number")
            << QStringList({"~x.launcher", "9.launcher", "Z.launcher", "\u00E9.launcher",
                            "aB.launcher", "10.launcher", "x.launcher", "a_b.launcher"})
            << QStringList({"10.launcher", "9.launcher", "a_b.launcher", "aB.launcher",
                            "x.launcher", "Z.launcher", "~x.launcher", "\u00E9.launcher"});
    QTest::newRow("letter case of the extension")
            << QStringList({"c.launcher", "BIG.LAUNCHER", "a.Launcher"})
            << QStringList({"a.Launcher", "BIG.LAUNCHER", "c.launcher"});
    QTest::newRow("hidden left out") << QStringList({".hidden.launcher", "shown.launcher"})
                                     << QStringList({"shown.launcher"});
    QTest::newRow("folders counted") << QStringList({"y.launcher", "x.launcher/"})
                                     << QStringList({"x.launcher", "y.launcher"});
    QTest::newRow("other names left out")
            << QStringList({"x.launcher.txt", "launcher", "x_launcher", "x.launchers", "readme.txt",
                            "x.launcher~", "sub/"})
            << QStringList();
}

void CatalogueTest::listing()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    const Entries made(dir.path(), entries);
    QStringList names;
    for (const LauncherEntry &entry : listLauncherEntries(QDir(dir.path())))
        names.append(entry.name);
    QCOMPARE(names, listed);
}

void CatalogueTest::launcherFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<QStringList>("others"); // entries a link of the row may lead to
    QTest::newRow("file") << "x.launcher" << true << QStringList();
    QTest::newRow("folder") << "x.launcher/" << false << QStringList();
}

void CatalogueTest::launcherFiles()
{
    QFETCH(QString, entry);
    QFETCH(bool, openable);
    QFETCH(QStringList, others);
    QTemporaryDir dir;
    const Entries made(dir.path(), QStringList({"real.txt", "sub/"}) + others + QStringList(entry));
    QCOMPARE(isLauncherFile(QFileInfo(dir.filePath(QStringLiteral("x.launcher")))), openable);
    // The listing, where it holds the entry, tells the same.
    for (const LauncherEntry &listed : listLauncherEntries(QDir(dir.path()))) {
        if (listed.name == u"x.launcher")
            QCOMPARE(listed.file, openable);
    }
    QCOMPARE(made.fifoReaders(), 0);
}

void CatalogueTest::messages_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    const QString incorrect = QStringLiteral("Incorrect Left 4 Dead folder");
    const QString noFiles = QStringLiteral("No Launcher files found");
    QTest::newRow("no left4dead") << int(GameFolder::WithoutLeft4Dead) << QStringList()
                                  << incorrect;
    QTest::newRow("no maps") << int(GameFolder::WithoutMaps) << QStringList() << incorrect;
    QTest::newRow("maps is a file")
            << int(GameFolder::WithoutMaps) << QStringList("left4dead/maps") << incorrect;
    QTest::newRow("empty maps") << int(GameFolder::WithMaps) << QStringList() << noFiles;
    QTest::newRow("no matching entry")
            << int(GameFolder::WithMaps)
            << QStringList({"left4dead/maps/readme.txt", "left4dead/maps/a.launcher.txt",
                            "left4dead/maps/.hidden.launcher", "left4dead/maps/sub/"})
            << noFiles;
    QTest::newRow("all invalid") << int(GameFolder::WithMaps)
                                 << QStringList({"left4dead/maps/a.launcher",
                                                 "left4dead/maps/b.launcher"})
                                 << QString();
    QTest::newRow("a folder named like a launcher file")
            << int(GameFolder::WithMaps) << QStringList("left4dead/maps/x.launcher/") << QString();
}

void CatalogueTest::messages()
{
    QFETCH(int, layout);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    const GameFolder game {GameFolder::Layout(layout)};
    const Entries made(game.path(), entries);
    const StartedWindow started(game.path());

    QCOMPARE(started.catcher().described(),
             message.isEmpty() ? QStringList() : QStringList(errorBox(message)));
    QCOMPARE(treeLines(started.tree()), emptyCatalogue);
    // The mode rows serve the details panel all the same.
    started.click(QStringLiteral("Versus"));
    QCOMPARE(started.window()
                     .findChild<QLabel *>(QStringLiteral("CampaignInformationLabel"))
                     ->text(),
             QStringLiteral("Mode: Versus\nNumber of Campaigns: 0"));
    QCOMPARE(started.catcher().boxes().size(), message.isEmpty() ? 0 : 1);
}

QByteArray cooperative(const QByteArray &name)
{
    return name + "\ncooperative\n\n\n\n\nm_" + name + "\n";
}

void CatalogueTest::listingOrderReachesTheTree()
{
    const GameFolder game;
    for (const QByteArray name : {"gamma", "BIG", "alpha", "Beta"}) {
        const QString extension = name == "BIG" ? ".LAUNCHER" : ".launcher";
        game.writeMapsFile(QString::fromLatin1(name) + extension, cooperative(name));
    }
    game.writeMapsFile(QStringLiteral(".hidden.launcher"), cooperative("hidden"));
    const StartedWindow started(game.path());
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(childNames(findRow(started.tree(), QStringLiteral("Cooperative"))),
             QStringList({"alpha", "Beta", "BIG", "gamma"}));
}

void CatalogueTest::rows()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("harbor.launcher"),
                       "Harbor Run\r\nVERSUS\r\nTidewater Mappers\r\nthe web address\r\n"
                       "harbor_run.jpg\r\nChapter 1: The Docks\r\nhr_docks\r\n"
                       "Chapter 2: The Lighthouse\r\nhr_lighthouse\r\nChapter 3: The Bridge\r\n"
                       "\r\nhr_bridge\r\n");
    game.writeMapsFile(QStringLiteral("single.launcher"),
                       "Single\ncooperative\nc\nu\np.jpg\nUnseen title\nonly_map");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    game.writeMapsFile(QStringLiteral("wide.launcher"),
                       utf16.encode(QStringLiteral("Wide \u2615\r\nsurvival\r\n\r\n\r\n\r\n"
                                                   "T1\r\nw1\r\nT2\r\nw2\r\n")));
    game.writeMapsFile(QStringLiteral("same1.launcher"), "Same\ncooperative\none\n\n\n\nm1\n");
    game.writeMapsFile(QStringLiteral("same2.launcher"), "Same\ncooperative\ntwo\n\n\n\nm2\n");
    game.writeMapsFile(QStringLiteral("invalid.launcher"), "Invalid\nversus\nc\nu\np\nT\n\n");
    game.writeMapsFile(QStringLiteral("link.launcher"), cooperative("Linked"));

    const StartedWindow started(game.path());
    QCOMPARE(started.catcher().boxes().size(), 0);
    QCOMPARE(treeLines(started.tree()),
             QStringList({
                     "Cooperative",
                     "  Linked||||m_Linked",
                     "  Same|one|||m1",
                     "  Same|two|||m2",
                     "  Single|c|u|p.jpg|only_map",
                     "Versus",
                     "  Harbor Run|Tidewater Mappers|the web address|harbor_run.jpg",
                     "    Chapter 1: The Docks|Tidewater Mappers|the web address|harbor_run.jpg|"
                     "hr_docks",
                     "    Chapter 2: The Lighthouse|Tidewater Mappers|the web address|"
                     "harbor_run.jpg|hr_lighthouse",
                     "Survival",
                     "  Wide \u2615|||",
                     "    T1||||w1",
                     "    T2||||w2",
             }));
}

// A creator and map titles that several files repeat are held once, by
// every row that shows them.
void CatalogueTest::repeatedTextsShared()
{
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("a.launcher"),
                       "A\nversus\nGuild\nu\np\nChapter 1\na1\nChapter 2\na2\n");
    game.writeMapsFile(QStringLiteral("b.launcher"),
                       "B\nversus\nGuild\nu\np\nChapter 1\nb1\nChapter 2\nb2\n");
    game.writeMapsFile(QStringLiteral("c.launcher"), "C\nversus\nGuild\nu\np\nChapter 1\nc1\n");
    const StartedWindow started(game.path());
    const QTreeWidgetItem *a = findRow(started.tree(), QStringLiteral("Versus/A"));
    const QTreeWidgetItem *b = findRow(started.tree(), QStringLiteral("Versus/B"));
    const QTreeWidgetItem *c = findRow(started.tree(), QStringLiteral("Versus/C"));
    QVERIFY(a && b && c);
    QCOMPARE(rowColumns(b->child(1)), QStringList({"Chapter 2", "Guild", "u", "p", "b2"}));
    QCOMPARE(rowColumns(c), QStringList({"C", "Guild", "u", "p", "c1"}));
    const auto same
            = [](const QTreeWidgetItem *x, int xColumn, const QTreeWidgetItem *y, int yColumn) {
                  return x->text(xColumn).constData() == y->text(yColumn).constData();
              };
    QVERIFY(same(a, 1, b, 1));
    QVERIFY(same(a, 1, c, 1));
    QVERIFY(same(a->child(0), 1, c, 1));
    QVERIFY(same(a->child(0), 0, b->child(0), 0));
    QVERIFY(same(a->child(1), 0, b->child(1), 0));
}

void CatalogueTest::manyMaps()
{
    const int count = 100000;
    QByteArray text = "Long\nversus\nc\nu\np\n";
    for (int i = 0; i < count; ++i)
        text += "Title " + QByteArray::number(i) + "\nmap_" + QByteArray::number(i) + '\n';
    const GameFolder game;
    game.writeMapsFile(QStringLiteral("long.launcher"), text);
    const StartedWindow started(game.path());
    const QTreeWidgetItem *campaign = findRow(started.tree(), QStringLiteral("Versus/Long"));
    QVERIFY(campaign);
    QCOMPARE(campaign->childCount(), count);
    QCOMPARE(rowColumns(campaign->child(count - 1)),
             QStringList({"Title 99999", "c", "u", "p", "map_99999"}));
}

QUORVANE_TEST_MAIN(CatalogueTest, nullptr)
