// SPDX-License-Identifier: MIT
// The language the game runs in, as Steam's files and registry tell it: the
// names accepted, where the game's manifest lies, and what a manifest or a
// registry.vdf gives, whole, damaged or too large.
#include "tst_gamelanguage.h"

#include "coresupport.h"
#include "filewriting.h"

#include <QDir>
#include <QTest>

// Turns the recorded steps into one line each, such as "manifest @: names russian", so a row can
// state place, path, finding and value as plain text. Whatever is passed as `folder` becomes "@",
// be it a folder or a file's full path, which keeps the expected text free of temporary paths.
QStringList languageTrace(const GameLanguage &language, const QString &folder)
{
    // Indexed by the value of LanguagePlace, so the order here has to follow the enumerators. A
    // new place needs its word at the same position.
    static const char *const places[] = {"manifest", "registry.vdf", "registry"};
    // Indexed by the value of LanguageFinding in the same way. The two texts with %1 also show the
    // step's value.
    static const char *const findings[]
            = {"names %1", "not a name %1", "no language", "broken",
               "missing",  "not a file",    "too large",   "unreadable"};
    QStringList lines;
    for (const LanguageStep &step : language.steps) {
        QString path = step.path;
        path.replace(folder, QStringLiteral("@"));
        QString finding = QString::fromLatin1(findings[int(step.finding)]);
        // QString::arg warns when the text has no place marker, so findings without a value are
        // left as they are.
        if (finding.contains(u"%1"))
            finding = finding.arg(step.value);
        // The three texts go in with one arg call, so a "%1" inside a path or a value is not taken
        // for a marker.
        lines << QStringLiteral("%1 %2: %3")
                         .arg(QLatin1String(places[int(step.place)]), path, finding);
    }
    return lines;
}

// `userConfig` is pasted unchanged into the UserConfig block, so callers bring their own tabs,
// quotes and line ends. MountedConfig has a language of its own, "english": a reader that took the
// key from the wrong block would give "names english" where a row expects "no language".
QByteArray manifestText(const QByteArray &userConfig)
{
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"500\"\n\t\"Universe\"\t\t\"1\"\n"
           "\t\"name\"\t\t\"Left 4 Dead\"\n\t\"StateFlags\"\t\t\"4\"\n"
           "\t\"installdir\"\t\t\"left 4 dead\"\n\t\"UserConfig\"\n\t{\n"
            + userConfig
            + "\t}\n\t\"MountedConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n";
}

// `steamKey` lands inside Registry, HKCU, Software, Valve, Steam, after another key of that block.
// As in manifestText, it must be complete lines.
QByteArray registryText(const QByteArray &steamKey)
{
    return "\"Registry\"\n{\n\t\"HKCU\"\n\t{\n\t\t\"Software\"\n\t\t{\n\t\t\t\"Valve\"\n\t\t\t{\n"
           "\t\t\t\t\"Steam\"\n\t\t\t\t{\n\t\t\t\t\t\"AutoLoginUser\"\t\t\"someone\"\n"
            + steamKey + "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

void GameLanguageTest::names_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name"); // null: not accepted
    // These come back unchanged, so the expected name equals the value.
    for (const char *name :
         {"english", "russian", "schinese", "tchinese", "koreana", "brazilian", "latam", "german"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << QString::fromLatin1(name);
    QTest::newRow("capitals") << "Russian"
                              << "russian";
    QTest::newRow("all capitals") << "SCHINESE"
                                  << "schinese";
    // The limit is inclusive. A run of x passes too, so a name is judged by its letters and length
    // and not by a list of known languages.
    QTest::newRow("as long as the limit")
            << QString(languageNameLimit, u'x') << QString(languageNameLimit, u'x');
    QTest::newRow("a letter longer than the limit")
            << QString(languageNameLimit + 1, u'x') << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("a climb") << "../english" << QString();
    QTest::newRow("a slash") << "russian/x" << QString();
    QTest::newRow("a backslash") << "russian\\x" << QString();
    QTest::newRow("a dot") << "russian.txt" << QString();
    QTest::newRow("a space") << "russian " << QString();
    QTest::newRow("a hyphen") << "pt-BR" << QString();
    QTest::newRow("an underscore") << "english_x" << QString();
    QTest::newRow("a digit") << "english2" << QString();
    // The length 9 is seven letters, the NUL and the x. Without it fromUtf16 would stop at the NUL
    // and the row would test plain "english", which is accepted.
    QTest::newRow("a NUL") << QString::fromUtf16(u"english\u0000x", 9) << QString();
    QTest::newRow("a line break") << "english\n" << QString();
    // The literal is split because a hex escape takes in all hex digits that follow, and the "a"
    // of "ais" is one.
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("fran\xc3\xa7"
                                                                "ais")
                                           << QString();
    // Unicode counts these as letters, so a test with QChar::isLetter alone would let them
    // through.
    QTest::newRow("full-width letters")
            << QString::fromUtf8("\xef\xbd\x92\xef\xbd\x95") << QString();
    // The simple lower case of this letter is an ASCII i, so a check made after lowering could
    // accept the value as "italian".
    QTest::newRow("a dotted capital I") << QString::fromUtf8("\xc4\xb0talian") << QString();
    QTest::newRow("the replacement character") << QStringLiteral("english\uFFFD") << QString();
}

void GameLanguageTest::names()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    const std::optional<QString> accepted = acceptedLanguageName(value);
    // A null `name` stands for a refusal. The empty value is a row of its own and is refused like
    // the others.
    QCOMPARE(accepted.has_value(), !name.isNull());
    if (accepted)
        QCOMPARE(*accepted, name);
}

void GameLanguageTest::manifestPaths_data()
{
    QTest::addColumn<QString>("folder"); // "@" a temporary folder
    QTest::addColumn<QString>("manifest"); // empty: none
    QTest::newRow("in a library") << "@/steamapps/common/left 4 dead"
                                  << "@/steamapps/appmanifest_500.acf";
    // Doubled slashes in the folder must not reach the manifest's path, since the two are compared
    // as text.
    QTest::newRow("as the search spells it") << "@//steamapps//common//left 4 dead"
                                             << "@/steamapps/appmanifest_500.acf";
    // The folders are recognised in another letter case, but the result keeps the spelling it was
    // given, which matters on file systems that tell case apart.
    QTest::newRow("letter case of Steam's folders") << "@/SteamApps/Common/Left 4 Dead"
                                                    << "@/SteamApps/appmanifest_500.acf";
    QTest::newRow("a trailing slash") << "@/steamapps/common/left 4 dead/"
                                      << "@/steamapps/appmanifest_500.acf";
    QTest::newRow("not in common") << "@/steamapps/games/left 4 dead" << QString();
    QTest::newRow("not in steamapps") << "@/steam/common/left 4 dead" << QString();
    QTest::newRow("elsewhere") << "@/games/left 4 dead" << QString();
    // There is no "@" here, so the path is used as it stands. Nothing lies above common but the
    // root, so there is no steamapps folder to find.
    QTest::newRow("common right below the root") << "/common/left 4 dead" << QString();
}

void GameLanguageTest::manifestPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, manifest);
    const TemporaryFolder temporary;
    // Cleaned first, so that the expected path has the same form as a cleaned result.
    const QString root = QDir::cleanPath(temporary.path());
    // QCOMPARE holds a null and an empty QString equal, so "none" may come back as either.
    QCOMPARE(gameManifestPath(folder.replace(u'@', root)), manifest.replace(u'@', root));
}

void GameLanguageTest::valueFiles_data()
{
    // "/" makes a folder, "|" a FIFO, "->|" a link to one, "->" a link that
    // leads nowhere; null: no file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("step"); // as languageTrace writes it, the file as "@"

    const QString manifest = QStringLiteral("manifest @: ");
    const QByteArray small = manifestText("\t\t\"language\"\t\t\"russian\"\n");
    QTest::newRow("as Steam writes it")
            << manifestText("\t\t\"language\"\t\t\"russian\"\n") << manifest + "names russian";
    // The step keeps the value as the file spells it. Lower case comes in with takeLanguageStep,
    // which valueFiles checks through language.name.
    QTest::newRow("the name in capitals")
            << manifestText("\t\t\"language\"\t\t\"SChinese\"\n") << manifest + "names SChinese";
    QTest::newRow("keys in another letter case, unquoted, CR LF, a byte-order mark")
            << QByteArray("\xef\xbb\xbf"
                          "appstate\r\n{\r\n\tUSERCONFIG { LANGUAGE koreana }\r\n}\r\n")
            << manifest + "names koreana";
    QTest::newRow("no language chosen")
            << manifestText("\t\t\"BetaKey\"\t\t\"\"\n") << manifest + "no language";
    QTest::newRow("an empty language")
            << manifestText("\t\t\"language\"\t\t\"\"\n") << manifest + "no language";
    QTest::newRow("the language a block")
            << manifestText("\t\t\"language\" { \"russian\" \"1\" }\n") << manifest + "no language";
    // The whole key path has to match; a language key in a neighbouring block does not count.
    QTest::newRow("MountedConfig's language is not the choice")
            << QByteArray("\"AppState\" { \"MountedConfig\" { \"language\" \"russian\" } }")
            << manifest + "no language";
    QTest::newRow("no UserConfig")
            << QByteArray("\"AppState\" { \"appid\" \"500\" }") << manifest + "no language";
    QTest::newRow("UserConfig at the top level")
            << QByteArray("\"UserConfig\" { \"language\" \"russian\" }")
            << manifest + "no language";
    QTest::newRow("the first of two")
            << manifestText("\t\t\"language\"\t\t\"german\"\n\t\t\"language\"\t\t\"french\"\n")
            << manifest + "names german";
    // The refused value stays in the step, so the trace can show what the file said.
    QTest::newRow("a climb") << manifestText("\t\t\"language\"\t\t\"../../../etc/passwd\"\n")
                             << manifest + "not a name ../../../etc/passwd";
    // The stray byte is decoded to the replacement character, which no name may contain, so the
    // finding is a bad name and not a broken file.
    QTest::newRow("bytes that are not UTF-8") << manifestText("\t\t\"language\"\t\t\"fran\xe7"
                                                              "ais\"\n")
                                              << manifest
                    + QString::fromUtf8("not a name fran\xef\xbf\xbd"
                                        "ais");
    // Keeps the text up to "rus, so the file ends inside an open quote.
    QTest::newRow("cut in the value")
            << small.left(small.indexOf("russian") + 3) << manifest + "broken";
    // Dropping the last three characters removes the brace that closes AppState. The language was
    // complete long before that point, yet damage anywhere in the file outweighs a value already
    // found.
    QTest::newRow("cut after the language")
            << manifestText("\t\t\"language\"\t\t\"russian\"\n").chopped(3) << manifest + "broken";
    QTest::newRow("a stray brace")
            << "}" + manifestText("\t\t\"language\"\t\t\"russian\"\n") << manifest + "broken";
    // The explicit length keeps the zero bytes; without it the array would end at the first of
    // them.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\xff\xfe}{\"\x01",
                                          16)
                            << manifest + "broken";
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe\"\0A\0\"\0", 8) << manifest + "broken";
    // An empty array that is not null makes a file of no bytes, while the null array of the last
    // row makes no file.
    QTest::newRow("empty") << QByteArray("") << manifest + "no language";
    // The leading spaces fill the text up to exactly languageFileSizeLimit bytes, which is still
    // read. The next row has one space more and is refused, though its text is just as valid.
    QTest::newRow("as large as the limit") << QByteArray(languageFileSizeLimit - small.size(), ' ')
                    + small << manifest + "names russian";
    QTest::newRow("a byte over the limit")
            << QByteArray(languageFileSizeLimit + 1 - small.size(), ' ') + small
            << manifest + "too large";
    QTest::newRow("a folder") << QByteArray("/") << manifest + "not a file";
    QTest::newRow("missing") << QByteArray() << manifest + "missing";
}

void GameLanguageTest::valueFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, step);
    const TemporaryFolder folder;
    const QString name = QStringLiteral("appmanifest_500.acf");
    const QString path = folder.filePath(name);
    QStringList made;
    // The marker texts are tested before the bytes are written, so a row cannot have a file that
    // holds just "/" or another marker.
    if (bytes == "/")
        made << name + u'/';
    else if (bytes == "|")
        made << name + u'|';
    else if (bytes == "->|")
        made << QStringLiteral("fifo|") << name + QStringLiteral(" -> fifo");
    else if (bytes == "->")
        made << name + QStringLiteral(" -> nowhere");
    else if (!bytes.isNull())
        writeFile(path, bytes);
    const Entries entries(folder.path(), made);
    GameLanguage language;
    // The keys run from the outermost block to the value, matching the nesting in manifestText.
    const LanguageStep read = readLanguageValue(
            LanguagePlace::Manifest, path,
            {QStringLiteral("AppState"), QStringLiteral("UserConfig"), QStringLiteral("language")});
    const bool decided = takeLanguageStep(language, read);
    // The file's own path is passed as the folder, so it shows as "@" alone. Comparing with a list
    // of one also checks that taking the step recorded it exactly once.
    QCOMPARE(languageTrace(language, path), QStringList(step));
    // A name is the language, in lower case; a value that is none gives
    // English and ends the look; every other finding lets it go on.
    QCOMPARE(decided,
             read.finding == LanguageFinding::Named || read.finding == LanguageFinding::NotAName);
    // For SChinese the name becomes "schinese"; for a missing file, a broken one or a refused
    // value it is "english".
    QCOMPARE(language.name,
             read.finding == LanguageFinding::Named ? read.value.toLower()
                                                    : QStringLiteral("english"));
    QCOMPARE(entries.fifoReaders(), 0);
}

// The registry.vdf's key path reads as the manifest's does.
void GameLanguageTest::aLanguageDecidesAtOnce()
{
    const TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("registry.vdf"));
    writeFile(path, registryText("\t\t\t\t\t\"language\"\t\t\"tchinese\"\n"));
    const QStringList keys = {"Registry", "HKCU", "Software", "Valve", "Steam", "language"};
    GameLanguage language;
    // The step is made by hand, so no file "m" is needed. A missing manifest must return false, or
    // the look would end before registry.vdf is read.
    QVERIFY(!takeLanguageStep(language,
                              {LanguagePlace::Manifest, "m", LanguageFinding::Missing, {}}));
    QVERIFY(takeLanguageStep(language, readLanguageValue(LanguagePlace::ClientFile, path, keys)));
    QCOMPARE(language.name, QStringLiteral("tchinese"));
    // Both steps are kept in the order taken, including the one that gave nothing. "m" stays as it
    // is because it does not contain the path being replaced.
    QCOMPARE(languageTrace(language, path),
             QStringList({"manifest m: missing", "registry.vdf @: names tchinese"}));
    // A value that is no name after a name gives English again.
    QVERIFY(takeLanguageStep(language,
                             languageValueStep(LanguagePlace::ClientRegistry, "k", "a b")));
    // The space in "a b" makes it no name. The earlier "tchinese" must not survive, as the latest
    // deciding step sets the language.
    QCOMPARE(language.name, QStringLiteral("english"));
}

QUORVANE_CORE_TEST_MAIN(GameLanguageTest)
