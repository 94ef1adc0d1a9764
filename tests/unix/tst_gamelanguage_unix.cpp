// SPDX-License-Identifier: MIT
// The language as the game found below HOME's Steam roots has it: the
// manifest of the library that holds it, then registry.vdf in the Steam root
// and in the client's .steam folder; and files that are FIFOs or links.
#include "tst_gamelanguage.h"

#include "coresupport.h"
#include "filewriting.h"

#include <QDir>
#include <QTest>

using Files = QMap<QString, QByteArray>;

// Extends the shared language tests with Unix cases. valueFiles_data() feeds a test function
// inherited from the base class, while sources() is a test of its own. The data slot is redeclared
// under the same name because Qt Test looks up a data function by name and finds the most derived
// one.
class GameLanguageUnixTest : public GameLanguageTest
{
    Q_OBJECT

protected slots:
    void valueFiles_data();

private slots:
    void sources_data();
    void sources();
};

void GameLanguageUnixTest::valueFiles_data()
{
    // The base call has to come first: it creates the columns, and newRow() needs them to exist.
    // The rows below only add to the shared ones.
    GameLanguageTest::valueFiles_data();
    const QString manifest = QStringLiteral("manifest @: ");
    QTest::newRow("a FIFO") << QByteArray("|") << manifest + "not a file";
    // A link counts as what it leads to: one to a FIFO is refused just like the FIFO itself, and a
    // dangling one reads as a missing file rather than as a faulty one.
    QTest::newRow("a link to a FIFO") << QByteArray("->|") << manifest + "not a file";
    QTest::newRow("a link that leads nowhere") << QByteArray("->") << manifest + "missing";
}

void GameLanguageUnixTest::sources_data()
{
    // Where the game is: "root" below ~/.local/share/Steam, "flatpak" below
    // Flatpak's root, "library" in a library the root lists, "working" the
    // working folder in that library, "elsewhere" a working folder that is no
    // Steam library's.
    QTest::addColumn<QString>("place");
    // The files by path: "~" the Steam root, "=" its client's .steam folder,
    // "@" the library; "|" a FIFO, "huge" a file over the limit.
    QTest::addColumn<Files>("files");
    // One line for each file the search looked at, in that order, missing ones included. An empty
    // list therefore means that no file was tried at all.
    QTest::addColumn<QStringList>("trace"); // the same abbreviations
    QTest::addColumn<QString>("language");

    const QString manifest = QStringLiteral("~/steamapps/appmanifest_500.acf");
    const QString rootRegistry = QStringLiteral("~/registry.vdf");
    const QString clientRegistry = QStringLiteral("=/registry.vdf");
    // chosen() makes a manifest and client() a registry.vdf naming the given language. Each entry
    // has its own indentation because it sits at a different depth in the two files.
    const auto chosen = [](const char *name) {
        return manifestText("\t\t\"language\"\t\t\"" + QByteArray(name) + "\"\n");
    };
    const auto client = [](const char *name) {
        return registryText("\t\t\t\t\t\"language\"\t\t\"" + QByteArray(name) + "\"\n");
    };
    const QByteArray noChoice = manifestText("");
    const QString german = QStringLiteral("registry.vdf ~/registry.vdf: names german");

    // Both files name a language, but the trace holds one line: a manifest that decides ends the
    // search, so registry.vdf is not even opened.
    QTest::newRow("the manifest's choice before the client's")
            << "root" << Files {{manifest, chosen("russian")}, {rootRegistry, client("german")}}
            << QStringList("manifest " + manifest + ": names russian") << "russian";
    QTest::newRow("no choice in the manifest: the client's")
            << "root" << Files {{manifest, noChoice}, {rootRegistry, client("german")}}
            << QStringList({"manifest " + manifest + ": no language", german}) << "german";
    QTest::newRow("the client's in its .steam folder")
            << "root" << Files {{clientRegistry, client("koreana")}}
            << QStringList({"manifest " + manifest + ": missing",
                            "registry.vdf ~/registry.vdf: missing",
                            "registry.vdf =/registry.vdf: names koreana"})
            << "koreana";
    // A language that looks like a path is refused, and the search still ends there. Falling
    // through would give "german" here, so the expected "english" tells the two outcomes apart.
    QTest::newRow("a manifest naming no language: English, nothing more read")
            << "root"
            << Files {{manifest, chosen("../../english")}, {rootRegistry, client("german")}}
            << QStringList("manifest " + manifest + ": not a name ../../english") << "english";
    // Cutting the last four bytes leaves the text unfinished. Unlike a bad name, a broken manifest
    // decides nothing, although "russian" can still be read in it, and the search goes on to
    // registry.vdf.
    QTest::newRow("a damaged manifest: the client's")
            << "root"
            << Files {{manifest, chosen("russian").chopped(4)}, {rootRegistry, client("german")}}
            << QStringList({"manifest " + manifest + ": broken", german}) << "german";
    QTest::newRow("a manifest that is a FIFO: the client's")
            << "root" << Files {{manifest, "|"}, {rootRegistry, client("german")}}
            << QStringList({"manifest " + manifest + ": not a file", german}) << "german";
    QTest::newRow("a huge manifest: the client's")
            << "root" << Files {{manifest, "huge"}, {rootRegistry, client("german")}}
            << QStringList({"manifest " + manifest + ": too large", german}) << "german";
    // The first 60 bytes end before the registry's text is complete, so the file is broken and the
    // second registry.vdf gets its turn.
    QTest::newRow("a damaged registry.vdf: the next one")
            << "root"
            << Files {{rootRegistry, client("german").left(60)}, {clientRegistry, client("latam")}}
            << QStringList({"manifest " + manifest + ": missing",
                            "registry.vdf ~/registry.vdf: broken",
                            "registry.vdf =/registry.vdf: names latam"})
            << "latam";
    QTest::newRow("registry.vdf a FIFO, the other huge: English")
            << "root" << Files {{rootRegistry, "|"}, {clientRegistry, "huge"}}
            << QStringList({"manifest " + manifest + ": missing",
                            "registry.vdf ~/registry.vdf: not a file",
                            "registry.vdf =/registry.vdf: too large"})
            << "english";
    QTest::newRow("nothing anywhere: English")
            << "root" << Files()
            << QStringList({"manifest " + manifest + ": missing",
                            "registry.vdf ~/registry.vdf: missing",
                            "registry.vdf =/registry.vdf: missing"})
            << "english";
    // Both manifests exist and differ, so the result shows which one was read: the one beside the
    // game's own folder, not the one in the root that lists the library.
    QTest::newRow("the library's manifest, not the root's")
            << "library"
            << Files {{"@/steamapps/appmanifest_500.acf", chosen("brazilian")},
                      {manifest, chosen("russian")}}
            << QStringList("manifest @/steamapps/appmanifest_500.acf: names brazilian")
            << "brazilian";
    // The library has no manifest, and the root's "russian" must not stand in for it. registry.vdf
    // still comes from the root, as a library has none of its own.
    QTest::newRow("a library without a choice: the root's registry.vdf")
            << "library" << Files {{manifest, chosen("russian")}, {rootRegistry, client("german")}}
            << QStringList({"manifest @/steamapps/appmanifest_500.acf: missing", german})
            << "german";
    QTest::newRow("Flatpak's .steam folder")
            << "flatpak" << Files {{clientRegistry, client("tchinese")}}
            << QStringList({"manifest " + manifest + ": missing",
                            "registry.vdf ~/registry.vdf: missing",
                            "registry.vdf =/registry.vdf: names tchinese"})
            << "tchinese";
    // With the game in the working folder the manifest's path is relative: from
    // steamapps/common/left 4 dead, "../.." is steamapps. placed() leaves such a line as it is,
    // since it holds no abbreviation.
    QTest::newRow("the working folder in a library")
            << "working"
            << Files {{"@/steamapps/appmanifest_500.acf", chosen("schinese")},
                      {rootRegistry, client("german")}}
            << QStringList("manifest ../../appmanifest_500.acf: names schinese") << "schinese";
    // The root's registry.vdf names german, yet it stays out of the trace: a game found through
    // the working folder is tied to no Steam root, so English follows straight after the missing
    // manifest.
    QTest::newRow("the working folder in a library without a choice: no client's")
            << "working" << Files {{rootRegistry, client("german")}}
            << QStringList("manifest ../../appmanifest_500.acf: missing") << "english";
    QTest::newRow("a working folder elsewhere")
            << "elsewhere" << Files {{rootRegistry, client("german")}} << QStringList()
            << "english";
}

// Lays out the folders and files of one row, points HOME and the working folder at them, then runs
// the real search and the language lookup on its result. Both the language and the order in which
// files were tried are compared.
void GameLanguageUnixTest::sources()
{
    QFETCH(QString, place);
    QFETCH(Files, files);
    QFETCH(QStringList, trace);
    QFETCH(QString, language);
    const TemporaryFolder home;
    const TemporaryFolder library;
    const TemporaryFolder elsewhere;
    const QList<SteamRoot> roots = steamRootCandidates(home.path());
    const bool flatpak = place == u"flatpak";
    // The indexes follow the order of steamRootCandidates(): 2 is ~/.local/share/Steam and 3 is
    // Flatpak's root. A change to that order has to be carried over here.
    const QString root = roots.at(flatpak ? 3 : 2).path;
    const QString steamFolder = flatpak
            ? home.filePath(QStringLiteral(".var/app/com.valvesoftware.Steam/.steam"))
            : home.filePath(QStringLiteral(".steam"));
    const QString common = QStringLiteral("/steamapps/common/left 4 dead");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/steamapps")));
    QVERIFY(QDir().mkpath(steamFolder));
    QString game = root + common;
    if (place == u"library" || place == u"working") {
        game = library.path() + common;
        // Makes the root list the library, which is the only way the search can learn of that
        // folder. Here the entry "1" holds the path directly, without a block around it.
        writeFile(root + QStringLiteral("/steamapps/libraryfolders.vdf"),
                  "\"libraryfolders\" { \"1\" \"" + library.path().toUtf8() + "\" }");
    } else if (place == u"elsewhere") {
        game = elsewhere.path();
    }
    QVERIFY(QDir().mkpath(game));
    // The working folder needs left4dead.exe to count as the game's. Below a Steam root or in a
    // library the folder alone is enough, so no program is written there.
    if (place == u"working" || place == u"elsewhere")
        writeFile(game + QStringLiteral("/left4dead.exe"), "MZ");
    // Expands the abbreviations in file paths and in trace lines alike. The replacements run one
    // after the other over the whole text, so the temporary paths put in must not contain "=" or
    // "@" themselves.
    const auto placed = [&](QString text) {
        return text.replace(u'~', root).replace(u'=', steamFolder).replace(u'@', library.path());
    };
    // Keeps the FIFOs' owners until the end of the test, because their readers are counted after
    // the lookup.
    std::vector<std::unique_ptr<Entries>> fifos;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = placed(file.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (*file == "|") {
            fifos.push_back(std::make_unique<Entries>(
                    QFileInfo(path).path(), QStringList(QFileInfo(path).fileName() + u'|')));
        } else if (*file == "huge") {
            QFile huge(path);
            // Extends the empty file to 100 << 20 = 104857600 bytes without writing any data,
            // which keeps the row quick.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(100 << 20));
        } else {
            writeFile(path, *file);
        }
    }
    // HOME and the working folder must be set before searchGameFolder(), which takes no arguments
    // and has only the process's surroundings to go by.
    const Home homeSet(QFile::encodeName(home.path()));
    // The other places run from an empty folder, so the game can only be found through Steam.
    const WorkingFolder here(place == u"working" || place == u"elsewhere" ? game
                                                                          : elsewhere.path());

    const GameSearch search = searchGameFolder();
    QVERIFY(search.gameFolder);
    const GameLanguage found = findGameLanguage(search);
    QStringList expected;
    for (const QString &line : trace)
        expected << placed(line);
    QStringList read = languageTrace(found, QStringLiteral("\x01"));
    QCOMPARE(read, expected);
    QCOMPARE(found.name, language);
    // Nothing may have opened a FIFO for reading, since such an open can block until a writer
    // comes. The trace alone would not show it.
    for (const auto &fifo : fifos)
        QCOMPARE(fifo->fifoReaders(), 0);
}

QUORVANE_PLATFORM_TESTS(GameLanguageUnixTest);
#include "tst_gamelanguage_unix.moc"
