// SPDX-License-Identifier: MIT
#include "tst_keyvalues.h"

#include "coresupport.h"
#include "formats/keyvalues.h"
#include "game/steamlibraries.h"

#include <QTest>

// A reading as text: `key=value` for a value, `key{...}` for a block, keys
// split by ";", and "!" after the whole when it is not complete.
static QString notation(const QList<KeyValue> &keys)
{
    // Blocks go through this same function, so nesting shows as balanced braces. An empty block
    // gives `a{}` and an empty value `a=`, which keeps the two apart. Keys and values are put in
    // unescaped, so a ";" or "=" inside one would look like a separator.
    QStringList parts;
    for (const KeyValue &key : keys)
        parts << (key.isBlock ? key.key + u'{' + notation(key.block) + u'}'
                              : key.key + u'=' + key.value);
    return parts.join(u';');
}

// Completeness belongs to the whole reading and not to a block, so the mark comes once, after the
// outermost keys: a block left open after one pair gives `a{b=c}!`.
static QString notation(const KeyValueReading &reading)
{
    return notation(reading.keys) + (reading.complete ? QString() : QStringLiteral("!"));
}

// Whether `part` is what a reading of a prefix of `whole`'s text may give:
// the same keys as far as it goes, only its last block possibly shorter.
static bool isPrefixOf(const QList<KeyValue> &part, const QList<KeyValue> &whole)
{
    // Besides refusing extra keys, this keeps whole.at(i) below within its range.
    if (part.size() > whole.size())
        return false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        // Key, value and kind must be equal even for the last key. A value cut short, such as
        // `/mnt` for `/mnt/games`, therefore fails here and does not pass as a prefix.
        const KeyValue &a = part.at(i);
        const KeyValue &b = whole.at(i);
        if (a.key != b.key || a.value != b.value || a.isBlock != b.isBlock)
            return false;
        // Only the last block can still have been open at the cut. `a{b=c}` is a prefix of
        // `a{b=c;d=e}`, but not once another key follows it in `part`, as the block was closed by
        // then.
        const bool last = i == part.size() - 1;
        if (a.isBlock
            && !(last ? isPrefixOf(a.block, b.block) : notation(a.block) == notation(b.block)))
            return false;
    }
    return true;
}

// nested(2) gives `"k" { "k" { "x" "y" } }`. There is no line break in it, so every brace is on
// the line where the text starts; the fault row for too deep a text relies on that.
static QByteArray nested(int levels)
{
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += "\"k\" { ";
    text += "\"x\" \"y\"";
    for (int i = 0; i < levels; ++i)
        text += " }";
    return text;
}

// Builds from the inside out what notation() gives for nested(): nestedNotation(2) is `k{k{x=y}}`.
static QString nestedNotation(int levels)
{
    QString text = QStringLiteral("x=y");
    for (int i = 0; i < levels; ++i)
        text = QStringLiteral("k{") + text + u'}';
    return text;
}

// Both layouts of libraryfolders.vdf, CR LF, comments, escapes and unquoted
// tokens; cut at every character below.
static const QByteArray sample = "// Steam's list of library folders\r\n"
                                 "\"libraryfolders\"\r\n"
                                 "{\r\n"
                                 "\t\"0\"\r\n"
                                 "\t{\r\n"
                                 "\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\r\n"
                                 "\t\t\"label\"\t\t\"say \\\"hi\\\"\"\r\n"
                                 "\t\t\"apps\"\r\n"
                                 "\t\t{\r\n"
                                 "\t\t\t\"228980\"\t\t\"1234\" // the runtime\r\n"
                                 "\t\t}\r\n"
                                 "\t}\r\n"
                                 "\t1 { path /mnt/games apps { 500 7516392834 } }\r\n"
                                 "\t\"2\"\t\t\"/media/Steam Library\"\r\n"
                                 "}\r\n";

// The text column holds bytes and not a QString, so that rows can carry broken UTF-8 and NULs;
// reading() decodes them. The expected column is in the form notation() writes.
void KeyValuesTest::reading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    // Four backslashes in the C++ literal are two in the text and one in the value read. The empty
    // label has to stay as `label=` and not vanish.
    QTest::newRow("current layout") << QByteArray(
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
            "(x86)\\\\Steam\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t"
            "\"1234\"\n\t\t}\n\t}\n}\n")
                                    << "libraryfolders{0{path=C:\\Program Files "
                                       "(x86)\\Steam;label=;apps{228980=1234}}}";
    // Here a library is a plain value under its number, next to other keys that are not libraries.
    QTest::newRow("older layout") << QByteArray(
            "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1234567890\"\n\t"
            "\"ContentStatsID\"\t\t\"-4242\"\n\t\"1\"\t\t\"D:\\\\SteamLibrary\"\n}\n")
                                  << "LibraryFolders{TimeNextStatsReport=1234567890;ContentStatsID="
                                     "-4242;1=D:\\SteamLibrary}";
    // The third token ends in an escaped backslash, so the quote after it closes the token. In the
    // fourth, the backslash escapes the quote and the next one closes.
    QTest::newRow("escapes") << QByteArray(R"("a\\b" "c\"d" "e\\" "\"")") << "a\\b=c\"d;e\\=\"";
    // `\n` and `\t` are not turned into a line break and a tab: the backslash and the letter both
    // stay, so a path written with single backslashes survives.
    QTest::newRow("other backslashes stand for themselves")
            << QByteArray(R"("C:\Games\new" "\t\x")") << "C:\\Games\\new=\\t\\x";
    // Two slashes open a comment only where a token could start. Inside quotes, or in the middle
    // of an unquoted token such as `e//f`, they are text.
    QTest::newRow("comments") << QByteArray(
            "// head\n\"a\" // after a key\n\"b\" // after a value\n\"c//d\" e//f //")
                              << "a=b;c//d=e//f";
    QTest::newRow("a comment at the end without a line end") << QByteArray("a b // end") << "a=b";
    QTest::newRow("a single slash is a token") << QByteArray("/ a") << "/=a";
    QTest::newRow("CR LF") << QByteArray("\"a\"\r\n{\r\n\"b\"\r\n\"c\"\r\n}\r\n") << "a{b=c}";
    // A brace or a quote ends an unquoted token without a space: `e}` closes the block after e,
    // and `f"g"` is the key f with the value g.
    QTest::newRow("unquoted tokens") << QByteArray("a b\nc{d e}f\"g\"") << "a=b;c{d=e};f=g";
    QTest::newRow("an empty block and empty strings") << QByteArray("\"\" \"\" a {}") << "=;a{}";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("only spaces and comments") << QByteArray(" \t\r\n// x\n") << "";
    QTest::newRow("UTF-8") << QByteArray("\"Caf\xc3\xa9\" \"\xe2\x82\xac\"")
                           << QString::fromUtf8("Caf\xc3\xa9=\xe2\x82\xac");
    // The lengths are given because a constructor that looks for the terminator would stop at the
    // NUL: 7 bytes for the text, 5 characters for `a`, NUL, `b`, `=`, `c`.
    QTest::newRow("a NUL inside a string")
            << QByteArray("\"a\0b\" c", 7) << QStringView(u"a\0b=c", 5).toString();

    // Conditions, as the Windows game in English evaluates them.
    QTest::newRow("a failing condition leaves its key out")
            << QByteArray("a b [$X360]\nc d [$WIN32]\ne f [$WINDOWS] g h [$ENGLISH]")
            << "c=d;e=f;g=h";
    // The "!" may stand before or after the "$". ENGLISH holds, so both of its negations fail,
    // while X360 does not hold and its negation keeps e.
    QTest::newRow("negations") << QByteArray("a b [$!ENGLISH]\nc d [!$ENGLISH]\ne f [!$X360]")
                               << "e=f";
    QTest::newRow("names no Windows game in English has")
            << QByteArray("a b [$OSX] c d [$LINUX] e f [$POSIX] g h [$PS3] i j [$PC] k l [$!LINUX]")
            << "k=l";
    QTest::newRow("names ignore case") << QByteArray("a b [$win32] c d [$x360]") << "a=b";
    // && does not bind tighter than ||. For e, WIN32||X360 is true first and && OSX then makes it
    // false, so e is left out; the usual C precedence would keep it. For g, X360&&OSX is false and
    // || WIN32 makes it true.
    QTest::newRow("|| and &&, from left to right")
            << QByteArray("a b [$X360||$WIN32]\nc d [$WIN32&&$X360]\n"
                          "e f [$WIN32||$X360&&$OSX]\ng h [$X360&&$OSX||$WIN32]")
            << "a=b;g=h";
    QTest::newRow("spaces inside the brackets")
            << QByteArray("a b [ $WIN32 || $X360 ]\tc d") << "a=b;c=d";
    // A failing condition drops the whole block with its key, so `b c` does not turn up at the
    // outer level either.
    QTest::newRow("a condition after a key, before its block")
            << QByteArray("a [$X360] { b c } d [$WIN32]\n{ e f }") << "d{e=f}";
    QTest::newRow("a quoted condition is text") << QByteArray("a \"[$X360]\"") << "a=[$X360]";

    // Faults: what was read before is kept, "!" marks the fault.
    QTest::newRow("a stray closing brace") << QByteArray("a b } c d") << "a=b!";
    QTest::newRow("a block without a key") << QByteArray("{ a b }") << "!";
    QTest::newRow("a key without a value") << QByteArray("a b c") << "a=b!";
    // The key without a value is dropped, but the block around it was already opened and stays,
    // empty.
    QTest::newRow("a key before a closing brace") << QByteArray("a { b }") << "a{}!";
    // Inside an open block, a token that runs up to the end of the text may have been cut, so c is
    // not taken as a value. At the top level it is taken, as in `/ a` above.
    QTest::newRow("a block left open") << QByteArray("a { b c") << "a{}!";
    QTest::newRow("a block left open after a pair") << QByteArray("a { b c d e") << "a{b=c}!";
    // The open quote swallows the closing brace, so neither the value nor the end of the block is
    // read.
    QTest::newRow("an unterminated quote") << QByteArray("a { b \"c d }") << "a{}!";
    QTest::newRow("an unterminated key") << QByteArray("a b \"c") << "a=b!";
    // The last quote is escaped and does not close the string, which leaves a without a value.
    QTest::newRow("an escaped closing quote") << QByteArray(R"(a "b\")") << "!";
    QTest::newRow("a block as the value's key") << QByteArray("a { { b c } }") << "a{}!";
    // Each of the two invalid bytes becomes U+FFFD when decoded, and the four characters make one
    // key with an empty block. The second closing brace is then the fault.
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe{}}\"", 8)
                             << QString::fromUtf8("\x01\x02\xef\xbf\xbd\xef\xbf\xbd{}!");
    // Whether `c d` applies is unknown until its condition is closed, so the pair is left out; `a
    // b` was finished before it and stays.
    QTest::newRow("a condition left open") << QByteArray("a b c d [$X360") << "a=b!";
    QTest::newRow("a condition closed on the next line") << QByteArray("a b [$X360\n]") << "!";
    // In this row and the next three the condition is malformed, and the pair it follows is
    // dropped rather than kept as if it had none.
    QTest::newRow("a condition without $") << QByteArray("a b [X360]") << "!";
    QTest::newRow("a condition without a name") << QByteArray("a b [$]") << "!";
    QTest::newRow("a single |") << QByteArray("a b [$X360|$WIN32]") << "!";
    QTest::newRow("a trailing ||") << QByteArray("a b [$WIN32||]") << "!";
    QTest::newRow("a condition where a key belongs") << QByteArray("[$WIN32] a b") << "!";
    // A block's condition stands between key and brace. After the closing brace it has no key to
    // belong to, so reading stops with a already stored.
    QTest::newRow("a condition after a block") << QByteArray("a { } [$WIN32] b c") << "a{}!";
    // 64 is the deepest nesting that is read. With 65, the first 64 blocks are kept and the
    // innermost is empty, hence the expected text without `x=y`.
    QTest::newRow("64 levels") << nested(64) << nestedNotation(64);
    QTest::newRow("65 levels") << nested(65)
                               << nestedNotation(64).remove(QStringLiteral("x=y")) + u'!';
    // The result has the same 64 levels however deep the text goes, so the recursion in notation()
    // is bounded too. The blocks here are named a, hence the replacement of k.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "a{";
    QTest::newRow("100,000 levels")
            << deep << nestedNotation(64).remove(QStringLiteral("x=y")).replace(u'k', u'a') + u'!';
}

// Runs once for each row of reading_data(). The names and types in QFETCH have to match the
// columns added there.
void KeyValuesTest::reading()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(notation(parseKeyValues(QString::fromUtf8(text))), expected);
}

void KeyValuesTest::keysIgnoreLetterCase()
{
    const KeyValueReading reading = parseKeyValues(u"Path a PATH b apps { 500 1 }");
    // Path and PATH are the same key to findKey(), and the first in the text wins, so the value is
    // a and not b.
    const KeyValue *path = findKey(reading.keys, u"path");
    // QVERIFY leaves the function when it fails, so the line below does not dereference a null
    // pointer.
    QVERIFY(path);
    QCOMPARE(path->value, QStringLiteral("a"));
    QVERIFY(findKey(reading.keys, u"APPS"));
    // The whole key has to match: a shorter name that only starts it, such as `app` for `apps`,
    // finds nothing.
    QCOMPARE(findKey(reading.keys, u"app"), nullptr);
    QCOMPARE(findKey(reading.keys, u"pat"), nullptr);

    // Only letters have a case: characters one bit apart as '@' and '`' are
    // others; beyond ASCII, Unicode's case folding decides.
    const KeyValueReading others = parseKeyValues(u"a@ 1 x[ 2 \u00c9t\u00e9 3 Stra\u00dfe 4");
    // '@' is 0x40 and '`' is 0x60, the same 0x20 apart as 'A' and 'a'. A comparison that merely
    // masks that bit would take them for equal.
    QCOMPARE(findKey(others.keys, u"A`"), nullptr);
    // '[' (0x5b) and '{' (0x7b) are another such pair. The bracket in `x[` is inside a token and
    // opens no condition, or the keys after it would not be read.
    QCOMPARE(findKey(others.keys, u"X{"), nullptr);
    QVERIFY(findKey(others.keys, u"A@"));
    const KeyValue *accented = findKey(others.keys, u"\u00e9T\u00c9");
    QVERIFY(accented);
    QCOMPARE(accented->value, QStringLiteral("3"));
    // Folding goes character by character: ß is not expanded to ss, so the six characters of
    // Straße do not match the seven of STRASSE.
    QCOMPARE(findKey(others.keys, u"STRASSE"), nullptr);
}

// Lines count from 1, and 0 goes with no fault. Which line is reported depends on the fault: that
// of the offending character, or that of the key or quote left unfinished.
void KeyValuesTest::faults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<KeyValueFault>("fault");
    QTest::addColumn<int>("line");

    QTest::newRow("whole") << QByteArray("a b\nc { d e }\n") << KeyValueFault::None << 0;
    QTest::newRow("a stray closing brace")
            << QByteArray("a b\n}\nc d") << KeyValueFault::StrayClosingBrace << 2;
    QTest::newRow("a block without a key")
            << QByteArray("a b\n\n{ c d }") << KeyValueFault::BlockWithoutKey << 3;
    QTest::newRow("a key before a closing brace: the key's line")
            << QByteArray("a\n{\n\tb\n}") << KeyValueFault::KeyWithoutValue << 3;
    QTest::newRow("a key at the end")
            << QByteArray("a b\nc") << KeyValueFault::KeyWithoutValue << 2;
    QTest::newRow("an open quote: where it opens")
            << QByteArray("a {\n\tb \"c\n\td }\n") << KeyValueFault::OpenQuote << 2;
    QTest::newRow("the end inside a block: the block's key")
            << QByteArray("a b\nc\n{\n\td\n\t{\n\t\te f\n\t}\n") << KeyValueFault::OpenBlock << 2;
    QTest::newRow("a token cut by the end inside a block")
            << QByteArray("a {\n b c\n d") << KeyValueFault::OpenBlock << 1;
    QTest::newRow("too deep: the brace past the limit")
            << QByteArray("a b\n") + nested(65) << KeyValueFault::TooDeep << 2;
    QTest::newRow("a condition not closed on its line")
            << QByteArray("a b\nc d [$X360\n]") << KeyValueFault::BadCondition << 2;
    QTest::newRow("a condition of another form")
            << QByteArray("a b\n\nc d [$X360 or $WIN32]") << KeyValueFault::BadCondition << 3;
    QTest::newRow("a condition where a key belongs")
            << QByteArray("a { }\n[$WIN32]") << KeyValueFault::ConditionWithoutKey << 2;
    QTest::newRow("a second condition")
            << QByteArray("a\n[$WIN32] [$X360]") << KeyValueFault::KeyWithoutValue << 1;
    QTest::newRow("lines of a quoted token count")
            << QByteArray("a \"b\nc\nd\"\n}") << KeyValueFault::StrayClosingBrace << 4;
    QTest::newRow("CR LF") << QByteArray("a b\r\n}\r\n") << KeyValueFault::StrayClosingBrace << 2;
    // The same count has to come out when the token holds an escaped quote, which must not end it
    // early.
    QTest::newRow("lines of a quoted token with an escape count")
            << QByteArray("a \"b\\\"\nc\nd\"\n}") << KeyValueFault::StrayClosingBrace << 4;
}

void KeyValuesTest::faults()
{
    QFETCH(QByteArray, text);
    QFETCH(KeyValueFault, fault);
    QFETCH(int, line);
    const KeyValueReading reading = parseKeyValues(QString::fromUtf8(text));
    QCOMPARE(reading.fault, fault);
    // Ties the two fields together for every row: a reading is complete exactly when it has no
    // fault.
    QCOMPARE(reading.complete, fault == KeyValueFault::None);
    QCOMPARE(reading.faultLine, line);
}

void KeyValuesTest::keyLines()
{
    const KeyValueReading reading
            = parseKeyValues(u"a b\n\n\"c\" \"x\ny\"\r\nd [$WIN32]\n{\n\te f // g h\n\ti { }\n}\n");
    QVERIFY(reading.complete);
    QCOMPARE(reading.keys.size(), 3);
    QCOMPARE(reading.keys.at(0).line, 1);
    QCOMPARE(reading.keys.at(1).line, 3);
    const KeyValue &d = reading.keys.at(2);
    QCOMPARE(d.line, 5);
    QCOMPARE(d.block.size(), 2);
    QCOMPARE(d.block.at(0).line, 7);
    QCOMPARE(d.block.at(1).line, 8);
}

// A filter leaves out the text keys it refuses, and nothing else: blocks,
// lines and faults are read as without it.
void KeyValuesTest::keptTexts()
{
    // Records each question the parser puts to the filter, so that the order, the depth and the
    // form of the key can be checked as well as the result.
    QList<std::pair<int, QString>> asked;
    const KeyValueFilter keep = [&asked](int depth, QStringView key) {
        asked.append({depth, key.toString()});
        return !key.startsWith(u"drop");
    };
    const KeyValueReading reading = parseKeyValues(
            u"drop x\nkeep y\nblock\n{\n\tdrop \"with \\\" escape\"\n\tdropped { a b }\n"
            u"\t\"kept\\\"\" z\n}\n}",
            keep);
    // `block` and `dropped` are missing here because keys with a block are not asked about; the
    // latter stays although its name starts with "drop". Depth is 0 at the top and grows by one
    // per block, so a, two blocks down, has 2. The last key arrives with its escape resolved.
    QCOMPARE(asked,
             (QList<std::pair<int, QString>> {
                     {0, "drop"}, {0, "keep"}, {1, "drop"}, {2, "a"}, {1, "kept\""}}));
    QCOMPARE(reading.keys.size(), 2);
    QCOMPARE(reading.keys.at(0).key, u"keep");
    QCOMPARE(reading.keys.at(0).value, u"y");
    const KeyValue &block = reading.keys.at(1);
    QCOMPARE(block.block.size(), 2);
    QCOMPARE(block.block.at(0).key, u"dropped");
    QCOMPARE(block.block.at(0).block.size(), 1);
    QCOMPARE(block.block.at(1).key, u"kept\"");
    // The refused value before this key holds an escaped quote. Skipping it wrongly would end it
    // too early and upset the keys and lines that follow.
    QCOMPARE(block.block.at(1).line, 7);
    QCOMPARE(reading.fault, KeyValueFault::StrayClosingBrace);
    QCOMPARE(reading.faultLine, 9);
}

void KeyValuesTest::libraries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths"); // "+" after a path whose apps hold 500

    // The first library lists only 228980, so it has no "+". The second has 500 among its apps,
    // and the third is a bare path with no apps at all.
    QTest::newRow("both layouts in one sample")
            << QString::fromUtf8(sample)
            << QStringList(
                       {"C:\\Program Files (x86)\\Steam", "/mnt/games+", "/media/Steam Library"});
    // A key counts when it consists of digits and is not empty: `x1`, `-1`, `2x` and `""` are
    // refused, while `01` with its leading zero passes.
    QTest::newRow("only numbered keys are libraries")
            << QStringLiteral("libraryfolders { 1 /a x1 /b -1 /c 2x /d \"\" /e 01 /f }")
            << QStringList({"/a", "/f"});
    // The entry is skipped altogether, without an empty path in the list, even though its apps
    // hold 500.
    QTest::newRow("a block without a path")
            << QStringLiteral("libraryfolders { 0 { label x apps { 500 1 } } 1 { path /b } }")
            << QStringList("/b");
    QTest::newRow("a path that is a block")
            << QStringLiteral("libraryfolders { 0 { path { x y } } }") << QStringList();
    // 500 has to be a key inside an apps block. As the value of apps, or as the value of another
    // key in it, it does not count.
    QTest::newRow("apps that are not a block, 500 as a value") << QStringLiteral(
            "libraryfolders { 0 { path /a apps 500 } 1 { path /b apps { 1 500 } } }")
                                                               << QStringList({"/a", "/b"});
    QTest::newRow("the first path counts")
            << QStringLiteral("libraryfolders { 0 { PATH /a path /b } }") << QStringList("/a");
    QTest::newRow("keys in any letter case")
            << QStringLiteral("LIBRARYFOLDERS { 0 { Path /a Apps { 500 1 } } }")
            << QStringList("/a+");
    QTest::newRow("another top-level key") << QStringLiteral("folders { 1 /a }") << QStringList();
    QTest::newRow("libraryfolders as a value")
            << QStringLiteral("libraryfolders 1") << QStringList();
    // `/b` touches the end of the text inside an open block, so it is not read as a value and
    // library 1 has no path to list.
    QTest::newRow("cut after a block, apps not read yet")
            << QStringLiteral("libraryfolders { 0 { path /a apps { 500 1 } } 1 { path /b")
            << QStringList({"/a+"});
    // The path was read whole before the cut, so the library is listed. 500 has no value yet and
    // is not stored, so there is no "+".
    QTest::newRow("cut inside apps")
            << QStringLiteral("libraryfolders { 0 { path /a apps { 500 ") << QStringList({"/a"});
}

void KeyValuesTest::libraries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QStringList listed;
    // Lists the libraries without looking at the reading's completeness, so rows with a cut text
    // show what can still be used of it.
    for (const SteamLibrary &library : listedSteamLibraries(parseKeyValues(text).keys))
        listed << library.path + (library.listsGame ? QStringLiteral("+") : QString());
    QCOMPARE(listed, paths);
}

// However the sample is cut, the reading is a prefix of the whole one and
// every library path read is whole: a cut path is never used.
void KeyValuesTest::cutAtEveryCharacter()
{
    const QString text = QString::fromUtf8(sample);
    const KeyValueReading whole = parseKeyValues(text);
    QVERIFY(whole.complete);
    const QList<SteamLibrary> libraries = listedSteamLibraries(whole.keys);
    QCOMPARE(libraries.size(), 3);
    // Whole readings: none but the comment line (a lone "/" is a key without
    // a value), or all to the last closing brace, after which only spaces
    // follow.
    const qsizetype start = text.indexOf(u'"');
    // Just past the last closing brace. From a cut here on, each block is closed and the reading
    // is complete again.
    const qsizetype end = text.lastIndexOf(u'}') + 1;
    // The uncut text is left out, as it was checked above as `whole`.
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        const KeyValueReading part = parseKeyValues(QStringView(text).left(cut));
        // The message carries the cut, as otherwise a failure in this loop would not show at which
        // character it happened.
        QVERIFY2(isPrefixOf(part.keys, whole.keys), qPrintable(QString::number(cut)));
        QCOMPARE(part.complete, cut == 0 || (cut >= 2 && cut <= start) || cut >= end);
        const QList<SteamLibrary> read = listedSteamLibraries(part.keys);
        // Has to come before the loop, which uses the same index for both lists.
        QVERIFY(read.size() <= libraries.size());
        // Only the paths are compared. listsGame may differ rightly: with a cut between the path
        // and 500, the library is listed but the game is not yet known to be in it.
        for (qsizetype i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).path, libraries.at(i).path);
    }
}

void KeyValuesTest::libraryPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<LibraryPathFault>("fault");
    QTest::newRow("absolute") << "/mnt/games" << LibraryPathFault::None;
    QTest::newRow("with spaces") << "/media/Steam Library" << LibraryPathFault::None;
    QTest::newRow("relative") << "games/lib" << LibraryPathFault::Relative;
    QTest::newRow("dot") << "." << LibraryPathFault::Relative;
    // An empty path has no fault of its own and counts as relative.
    QTest::newRow("empty") << "" << LibraryPathFault::Relative;
    QTest::newRow("a line break") << "/mnt/a\nb" << LibraryPathFault::ControlCharacter;
    QTest::newRow("an escape") << "/mnt/\x1b[31m" << LibraryPathFault::ControlCharacter;
    // DEL is 0x7f, above the printable ASCII characters, so a test for values below 0x20 alone
    // would let it through.
    QTest::newRow("DEL") << "/mnt/\x7f" << LibraryPathFault::ControlCharacter;
    // Both faults apply to this path, and the control character is the one reported.
    QTest::newRow("a relative path with a control character")
            << "a\tb" << LibraryPathFault::ControlCharacter;
}

void KeyValuesTest::libraryPaths()
{
    QFETCH(QString, path);
    QFETCH(LibraryPathFault, fault);
    QCOMPARE(checkLibraryPath(path), fault);
}

QUORVANE_CORE_TEST_MAIN(KeyValuesTest)
