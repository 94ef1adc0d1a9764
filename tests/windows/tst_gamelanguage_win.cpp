// SPDX-License-Identifier: MIT
// The Steam client's language from the registry, after the game's manifest.
// Runs in a Wine prefix of its own, whose registry it changes.
#include "tst_gamelanguage.h"

#include "coresupport.h"
#include "filewriting.h"

#include <QDir>
#include <QSettings>
#include <QTest>

// Puts one set of values in the Steam registry key and, for some rows, a game manifest in a
// temporary library, then checks which language findGameLanguage picks and which sources its trace
// lists. Each data row gives the key's values, the manifest, the expected trace and the language.
// The key outlives a row, so the test empties and refills it before each search, and the final
// cleanup removes it.
static const QString steamKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam");

class GameLanguageWindowsTest : public GameLanguageTest
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void clientRegistry_data();
    void clientRegistry();
};

void GameLanguageWindowsTest::cleanupTestCase()
{
    // Opened one level above the Steam key, so that remove() takes the key itself with its values.
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve"), QSettings::NativeFormat)
            .remove(QStringLiteral("Steam"));
}

void GameLanguageWindowsTest::clientRegistry_data()
{
    QTest::addColumn<QVariantMap>("values"); // of the Steam key
    QTest::addColumn<QByteArray>("manifest"); // none when null
    QTest::addColumn<QStringList>("trace"); // "@" the library
    QTest::addColumn<QString>("language");

    const QString manifest = QStringLiteral("manifest @/steamapps/appmanifest_500.acf: ");
    // The trace holds the name that is looked up, so this prefix stays "Language" even in the row
    // that stores "language".
    const QString value = QStringLiteral("registry ") + steamKey + QStringLiteral("\\Language: ");
    QTest::newRow("as Steam writes it")
            << QVariantMap {{"Language", "russian"}, {"SteamPath", "c:/steam"}} << QByteArray()
            << QStringList({manifest + "missing", value + "names russian"}) << "russian";
    // The trace keeps the stored spelling, SChinese, while the resulting name is in lower case.
    QTest::newRow("in capitals") << QVariantMap {{"Language", "SChinese"}} << QByteArray()
                                 << QStringList({manifest + "missing", value + "names SChinese"})
                                 << "schinese";
    // Windows finds a value's name with letter case ignored.
    QTest::newRow("the value's name in lower case")
            << QVariantMap {{"language", "koreana"}} << QByteArray()
            << QStringList({manifest + "missing", value + "names koreana"}) << "koreana";
    QTest::newRow("empty") << QVariantMap {{"Language", ""}} << QByteArray()
                           << QStringList({manifest + "missing", value + "no language"})
                           << "english";
    QTest::newRow("no value") << QVariantMap {{"SteamPath", "c:/steam"}} << QByteArray()
                              << QStringList({manifest + "missing", value + "no language"})
                              << "english";
    QTest::newRow("a DWORD") << QVariantMap {{"Language", 7}} << QByteArray()
                             << QStringList({manifest + "missing", value + "not a name 7"})
                             << "english";
    // The result would be english even if the path's last part were taken, so only the trace shows
    // that the text was refused.
    QTest::newRow("a path") << QVariantMap {{"Language", "..\\..\\english"}} << QByteArray()
                            << QStringList(
                                       {manifest + "missing", value + "not a name ..\\..\\english"})
                            << "english";
    // One trace entry: once the manifest names a language the registry is not consulted, and
    // german appears nowhere.
    QTest::newRow("the manifest's choice first")
            << QVariantMap {{"Language", "german"}}
            << manifestText("\t\t\"language\"\t\t\"brazilian\"\n")
            << QStringList(manifest + "names brazilian") << "brazilian";
    QTest::newRow("a manifest without a choice")
            << QVariantMap {{"Language", "german"}} << manifestText("")
            << QStringList({manifest + "no language", value + "names german"}) << "german";
}

void GameLanguageWindowsTest::clientRegistry()
{
    QFETCH(QVariantMap, values);
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, trace);
    QFETCH(QString, language);
    {
        QSettings steam(steamKey, QSettings::NativeFormat);
        // Drops what the previous row left, so that "no value" really runs without a Language.
        steam.clear();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            steam.setValue(it.key(), it.value());
        steam.sync();
        QCOMPARE(steam.status(), QSettings::NoError);
    }
    const TemporaryFolder library;
    GameSearch search;
    // Only the path's text is set, no game folder is made; the manifest is looked for in the
    // steamapps folder of the same library.
    search.gameFolder = library.path() + QString::fromUtf16(steamGameSuffix);
    // A null manifest leaves the file out, which the trace reports as "missing"; one without a
    // choice is written and reported as "no language".
    if (!manifest.isNull())
        writeFile(library.filePath(QStringLiteral("steamapps/appmanifest_500.acf")), manifest);
    const GameLanguage found = findGameLanguage(search);
    QCOMPARE(languageTrace(found, QDir::cleanPath(library.path())), trace);
    QCOMPARE(found.name, language);
}

QUORVANE_PLATFORM_TESTS(GameLanguageWindowsTest);
#include "tst_gamelanguage_win.moc"
