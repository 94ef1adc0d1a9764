// SPDX-License-Identifier: MIT
#include "catalogue/launcherformat.h"

#include "trickledevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// One line per reading, every field bracketed so that spaces show.
static QString summary(const LauncherReading &reading)
{
    if (const auto *tooLarge = std::get_if<LauncherTooLarge>(&reading))
        return QStringLiteral("too large %1").arg(tooLarge->size);
    if (const auto *rejected = std::get_if<LauncherRejection>(&reading)) {
        // Indexed by the rule's integer value, so the words have to stay in the order of the
        // LauncherRule enumerators: name, mode, map. A rule added there needs an entry here and in
        // the same table in everyProblem(), or the index runs past the array.
        static const char *const rules[] = {"name", "mode", "map"};
        return QStringLiteral("rejected %1 at line %2%3")
                .arg(QLatin1String(rules[int(rejected->rule)]))
                .arg(rejected->line.number)
                .arg(rejected->line.pastEnd ? QStringLiteral("+") : QString());
    }
    const auto &campaign = std::get<LauncherCampaign>(reading);
    // The call to arg() with several strings fills the places in one pass, so a field that itself
    // holds "%1" is shown as it is and does not swallow a later field.
    QString text = QStringLiteral("%1 [%2|%3|%4|%5]")
                           .arg(modeRowText(campaign.mode), campaign.name, campaign.creator,
                                campaign.webAddress, campaign.pictureFile);
    for (const MapPair &map : campaign.maps)
        text += QStringLiteral(" [%1=%2]").arg(map.title, map.name);
    return text
            + QStringLiteral(" end %1%2")
                      .arg(campaign.mapListEnd.number)
                      .arg(campaign.mapListEnd.pastEnd ? QStringLiteral("+") : QString());
}

// The lines as a file's text, each ended by a line feed.
static QString fileText(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

static const QStringList harborRun = {
        "Harbor Run",
        "VERSUS",
        "Tidewater Mappers",
        "the web address",
        "harbor_run.jpg",
        "Chapter 1: The Docks",
        "hr_docks",
        "Chapter 2: The Lighthouse",
        "hr_lighthouse",
        "Chapter 3: The Bridge",
        "",
        "hr_bridge",
};

// The start of summary() for the example. The file spells the mode VERSUS, but the reading holds
// an enumerator and summary() prints its row text, hence "Versus" here.
static const QString harborHead
        = QStringLiteral("Versus [Harbor Run|Tidewater Mappers|the web address|harbor_run.jpg]");
static const QString docks = QStringLiteral(" [Chapter 1: The Docks=hr_docks]");
static const QString lighthouse = QStringLiteral(" [Chapter 2: The Lighthouse=hr_lighthouse]");

// The first `count` lines of the example, with line `number` (from 1) set to `text`.
static QStringList harbor(int count, int number = 0, const QString &text = QString())
{
    // The copy leaves the shared example untouched. A count above 12 gives all 12 lines, as mid()
    // stops at the end of the list.
    QStringList lines = harborRun.mid(0, count);
    // Number 0 changes nothing. Otherwise the number has to be at most the count, since the index
    // is not checked here. With the default text a line is blanked: harbor(12, 9) is the whole
    // example with the map name hr_lighthouse emptied.
    if (number > 0)
        lines[number - 1] = text;
    return lines;
}

// Qt Test runs each private slot as a test and calls the slot of the same name plus "_data" first
// to fill its table, so the two names have to change together. The class has no fields: each test
// builds its own input, and none relies on another having run.
class LauncherFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void lineEnds_data();
    void lineEnds();
    void encodings_data();
    void encodings();
    void readsNoFurtherThanTheVerdict_data();
    void readsNoFurtherThanTheVerdict();
    void everyProblem_data();
    void everyProblem();
    void longLines_data();
    void longLines();
    void carriageReturnAtAChunkEdge_data();
    void carriageReturnAtAChunkEdge();
    void anyChunkingReadsAlike_data();
    void anyChunkingReadsAlike();
    void invalidUtf8AroundChunkEdges_data();
    void invalidUtf8AroundChunkEdges();
    void sizeLimit_data();
    void sizeLimit();
    void fileChangingWhileRead_data();
    void fileChangingWhileRead();
    void readAtPath_data();
    void readAtPath();
    void readAtPathNotOpened();
    void manyMaps();
    void modeRowTexts();
};

// Each row pairs the lines of a file with what summary() prints for them. The rows cover where the
// map list ends, which rule is reported first, that fields keep their spaces, and which spellings
// of the mode line are accepted.
void LauncherFormatTest::lines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("worked example") << harborRun << harborHead + docks + lighthouse + " end 11";
    QTest::newRow("ends after line 9") << harbor(9) << harborHead + docks + lighthouse + " end 11+";
    QTest::newRow("ends after line 7") << harbor(7) << harborHead + docks + " end 9+";
    QTest::newRow("line 9 empty") << harbor(12, 9) << harborHead + docks + " end 9";
    QTest::newRow("ends after line 6") << harbor(6) << "rejected map at line 7+";
    QTest::newRow("ends after line 5") << harbor(5) << "rejected map at line 7+";
    QTest::newRow("line 7 empty") << harbor(12, 7) << "rejected map at line 7";
    QStringList shifted = harbor(9);
    shifted.insert(7, QString());
    QTest::newRow("empty line after line 7 shifts the pairs")
            << shifted << harborHead + docks + " [=Chapter 2: The Lighthouse] end 11+";
    QTest::newRow("empty title goes on")
            << harbor(12, 8) << harborHead + docks + " [=hr_lighthouse] end 11";
    QTest::newRow("map name of spaces goes on")
            << harbor(9, 9, " ") << harborHead + docks + " [Chapter 2: The Lighthouse= ] end 11+";

    QTest::newRow("empty file") << QStringList() << "rejected name at line 1+";
    QTest::newRow("name empty") << harbor(12, 1) << "rejected name at line 1";
    QTest::newRow("name only") << harbor(1) << "rejected mode at line 2+";
    QTest::newRow("name of spaces") << harbor(7, 1, "   ")
                                    << "Versus [   |Tidewater Mappers|the web address|"
                                       "harbor_run.jpg]"
                    + docks + " end 9+";
    QTest::newRow("campaign named Versus")
            << harbor(7, 1, "Versus")
            << "Versus [Versus|Tidewater Mappers|the web address|harbor_run.jpg]" + docks
                    + " end 9+";
    QTest::newRow("no field trimmed")
            << QStringList({" A ", "survival", " c ", " u ", " p.jpg ", " t ", " m "})
            << "Survival [ A | c | u | p.jpg ] [ t = m ] end 9+";
    QTest::newRow("empty optional fields") << QStringList({"A", "cooperative", "", "", "", "", "m"})
                                           << "Cooperative [A|||] [=m] end 9+";

    const std::pair<const char *, CampaignMode> accepted[] = {
            {"Versus", CampaignMode::Versus},           {"VERSUS", CampaignMode::Versus},
            {"versus", CampaignMode::Versus},           {"vErSuS", CampaignMode::Versus},
            {"cooperative", CampaignMode::Cooperative}, {"COOPERATIVE", CampaignMode::Cooperative},
            {"Survival", CampaignMode::Survival},       {"sURVIVAL", CampaignMode::Survival},
    };
    for (const auto &[mode, expected] : accepted) {
        QTest::addRow("mode %s", mode) << QStringList({"A", mode, "", "", "", "", "m"})
                                       << modeRowText(expected) + " [A|||] [=m] end 9+";
    }
    // The lower-case mapping, not case folding: U+017F folds to s, and U+0130
    // lowers to two characters.
    const QStringList rejected
            = {" versus", "versus ",       "coop",          "",           "vs", "versus\t",
               "ver sus", "\u017Furvival", "SURV\u0130VAL", "\uFF56ersus"};
    for (const QString &mode : rejected) {
        // The mode goes into the row's tag in quotes, so that rows differing only by a space or a
        // tab can be told apart in the test's output.
        QTest::addRow("mode \"%s\"", qPrintable(mode))
                << QStringList({"A", mode, "", "", "", "", "m"}) << "rejected mode at line 2";
    }
}

void LauncherFormatTest::lines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    // Goes straight to the parser with decoded text, so no device, encoding or chunk plays a part
    // here. Those are tested through readLauncher() further down.
    QCOMPARE(summary(parseLauncherText(fileText(lines))), expected);
}

void LauncherFormatTest::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString lf = fileText(harbor(9));
    const QString expected = harborHead + docks + lighthouse + " end 11+";
    // The same nine lines serve every row, and the rows that edit them work on copies, because
    // QString::replace() changes the string it is called on.
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    QTest::newRow("LF") << lf << expected;
    QTest::newRow("CR LF") << crlf << expected;
    QTest::newRow("LF, no final line end") << lf.chopped(1) << expected;
    QTest::newRow("CR LF, no final line end") << crlf.chopped(2) << expected;
    QTest::newRow("final CR without LF") << lf.chopped(1) + u'\r' << expected;
    QTest::newRow("mixed") << QString(lf).replace(QStringLiteral("Mappers\n"),
                                                  QStringLiteral("Mappers\r\n"))
                           << expected;
    // A carriage return is dropped wherever it stands, not only before a line feed: "Harbor\r Run"
    // reads as "Harbor Run".
    QTest::newRow("CR inside a field")
            << QString(lf).replace(QStringLiteral("Harbor Run"), QStringLiteral("Harbor\r Run"))
            << expected;
    QTest::newRow("CR CR LF") << QString(lf).replace(QStringLiteral("\n"), QStringLiteral("\r\r\n"))
                              << expected;
    QTest::newRow("map name line of a CR alone ends the list")
            << QString(lf).replace(QStringLiteral("hr_lighthouse"), QStringLiteral("\r"))
            << harborHead + docks + " end 9";
    QTest::newRow("lone CR is no line end")
            << QString(crlf).replace(QStringLiteral("VERSUS\r\n"), QStringLiteral("VERSUS\r"))
            << "rejected mode at line 2";
}

void LauncherFormatTest::lineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(summary(parseLauncherText(text)), expected);
}

// The default flag writes a byte order mark in front of the text; passing Flag::Default leaves it
// out, which the row for unmarked UTF-16 needs.
static QByteArray encoded(QStringConverter::Encoding encoding, const QString &text,
                          QStringConverter::Flags flags = QStringConverter::Flag::WriteBom)
{
    QStringEncoder encoder(encoding, flags);
    // encode() returns a proxy that does its work when converted to a QByteArray. The return type
    // forces that conversion here, while the local encoder still exists.
    return encoder.encode(text);
}

void LauncherFormatTest::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString text
            = QStringLiteral("Zo\u00EB \u2615 \U0001D11E\r\nversus\r\n\r\n\r\n\r\n\r\nm\r\n");
    const QString decoded = QStringLiteral("Versus [Zo\u00EB \u2615 \U0001D11E|||] [=m] end 9+");

    QTest::newRow("UTF-8 mark") << encoded(QStringConverter::Utf8, text) << decoded;
    QTest::newRow("UTF-16 LE mark") << encoded(QStringConverter::Utf16LE, text) << decoded;
    QTest::newRow("UTF-16 BE mark") << encoded(QStringConverter::Utf16BE, text) << decoded;
    QTest::newRow("UTF-32 LE mark") << encoded(QStringConverter::Utf32LE, text) << decoded;
    QTest::newRow("UTF-32 BE mark") << encoded(QStringConverter::Utf32BE, text) << decoded;

    // Without a mark the bytes are the system's 8-bit encoding.
    for (const QByteArray &bytes : {text.toLocal8Bit(), QByteArray("caf\xE9\nversus\n\n\n\n\nm")}) {
        // The expected name depends on the machine's own encoding, so it is decoded here from the
        // first line's bytes instead of being written out. On a UTF-8 system the lone byte E9
        // becomes a replacement character, on others it may be a letter.
        const QString name = QString::fromLocal8Bit(bytes.left(bytes.indexOf('\n'))).remove(u'\r');
        QTest::addRow("no mark, %s", bytes.left(4).toHex().constData())
                << bytes << QStringLiteral("Versus [%1|||] [=m] end 9+").arg(name);
    }
    // The odd last byte is half a code unit, and left out.
    QTest::newRow("UTF-16 LE mark, odd number of bytes")
            << encoded(QStringConverter::Utf16LE, text) + 'x' << decoded;
    QTest::newRow("UTF-16 BE mark, odd number of bytes")
            << encoded(QStringConverter::Utf16BE, text) + 'x' << decoded;
    QTest::newRow("UTF-16 without a mark is not guessed")
            << encoded(QStringConverter::Utf16LE, text, QStringConverter::Flag::Default)
            << "rejected mode at line 2";
}

void LauncherFormatTest::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.launcher")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what QFile still holds in its buffer. The reader then starts from
    // position 0 of a freshly opened file.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(summary(readLauncher(file)), expected);
}

void LauncherFormatTest::readsNoFurtherThanTheVerdict_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty name") << QByteArray("\n") << "rejected name at line 1";
    QTest::newRow("unknown mode") << QByteArray("A\ncoop\n") << "rejected mode at line 2";
    QTest::newRow("no map") << QByteArray("A\nversus\n\n\n\nT\n\n") << "rejected map at line 7";
    QTest::newRow("map list ended")
            << QByteArray("A\nversus\n\n\n\nT\nm\nT2\n\n") << "Versus [A|||] [T=m] end 9";
}

void LauncherFormatTest::readsNoFurtherThanTheVerdict()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, expected);
    // A single line of 7 MiB, within the size limit, follows the lines that decide.
    QByteArray bytes = head + QByteArray(7 << 20, 'x');
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(summary(readLauncher(buffer)), expected);
    // The position shows how far the device was read. Reading all of it would leave it above 7
    // MiB; the bound of 1 MiB leaves room for reading in chunks past the deciding line without
    // tying the test to their exact size.
    QCOMPARE_LT(buffer.pos(), 1 << 20);
}

void LauncherFormatTest::everyProblem_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("problems"); // "rule line" for each, the first one first
    QTest::addColumn<QString>("fields"); // as summary() shows a campaign; empty: none
    // In the fields, "coop" comes out as Cooperative: a mode that is not recognised leaves that
    // value, and the mode problem in the list is what tells it from a real Cooperative campaign.
    QTest::newRow("all three") << QStringList({"", "coop", "c", "u", "p", "T", ""})
                               << "name 1, mode 2, map 7"
                               << "Cooperative [|c|u|p] end 7";
    QTest::newRow("the mode and no map at the end")
            << QStringList({"A", "Versus "}) << "mode 2, map 7+"
            << "Cooperative [A|||] end 7+";
    QTest::newRow("no name, maps")
            << QStringList({"", "survival", "c", "u", "p", "T", "m"}) << "name 1"
            << "Survival [|c|u|p] [T=m] end 9+";
    QTest::newRow("an empty file") << QStringList() << "name 1+, mode 2+, map 7+"
                                   << "Cooperative [|||] end 7+";
    // An empty problem list stands for an accepted file; the test then expects a campaign and no
    // rejection.
    QTest::newRow("accepted") << QStringList({"A", "versus", "", "", "", "T", "m"}) << ""
                              << "Versus [A|||] [T=m] end 9+";
}

// Read for every problem, a file gives each rule it breaks and its fields;
// its verdict is the launcher's.
void LauncherFormatTest::everyProblem()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, problems);
    QFETCH(QString, fields);
    const QString text = fileText(lines);
    const LauncherReading every = parseLauncherText(text, LauncherProblems::Every);
    // Parsed again with the default setting, to show that asking for every problem changes neither
    // an accepted campaign nor the first rule reported.
    const LauncherReading first = parseLauncherText(text);
    const auto *rejection = std::get_if<LauncherRejection>(&every);
    if (!rejection) {
        QVERIFY(problems.isEmpty());
        QCOMPARE(summary(every), fields);
        QCOMPARE(summary(first), fields);
        return;
    }
    static const char *const rules[] = {"name", "mode", "map"};
    const auto problemText = [](LauncherRule rule, LauncherLine line) {
        return QStringLiteral("%1 %2%3")
                .arg(QLatin1String(rules[int(rule)]))
                .arg(line.number)
                .arg(line.pastEnd ? QStringLiteral("+") : QString());
    };
    // The rejection itself carries the first problem and `further` the rest, so the two are joined
    // in that order: for "all three" this gives "name 1", then "mode 2" and "map 7".
    QStringList found = {problemText(rejection->rule, rejection->line)};
    for (const LauncherProblem &problem : rejection->further)
        found.append(problemText(problem.rule, problem.line));
    QCOMPARE(found.join(QStringLiteral(", ")), problems);
    // Has to come before the next check, which dereferences the fields.
    QVERIFY(rejection->fields);
    QCOMPARE(summary(*rejection->fields), fields);
    // For a rejection summary() prints the rule and line only, so this compares the verdicts and
    // leaves out the further problems and the fields, which differ between the two settings.
    QCOMPARE(summary(every), summary(first));
}

void LauncherFormatTest::longLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("lineEnd");
    // Lengths around the reader's chunks of 2^16 bytes, and a long line.
    for (const int length : {(1 << 16) - 2, (1 << 16) - 1, 1 << 16, (1 << 16) + 1, (3 << 20) + 7}) {
        for (const char *lineEnd : {"\n", "\r\n"}) {
            // At length 65535 with CR LF, the carriage return is byte 65535, the last of the first
            // 2^16 bytes, and the line feed is the first of the next. A line end split that way
            // must neither count twice nor leave its carriage return in the name.
            QTest::addRow("%d, %s", length, lineEnd[0] == '\r' ? "CR LF" : "LF")
                    << length << QString::fromLatin1(lineEnd);
        }
    }
}

void LauncherFormatTest::longLines()
{
    QFETCH(int, length);
    QFETCH(QString, lineEnd);
    const QString name(length, u'n');
    const QString title(length, u't');
    const QStringList lines = {name, "versus", "c", "u", "p", title, "m", "T", "", ""};
    QByteArray bytes = lines.join(lineEnd).toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const LauncherReading reading = readLauncher(buffer);
    const auto *campaign = std::get_if<LauncherCampaign>(&reading);
    QVERIFY(campaign);
    QCOMPARE(campaign->name, name);
    QCOMPARE(campaign->creator, QStringLiteral("c"));
    QCOMPARE(campaign->maps, QList<MapPair>({{title, QStringLiteral("m")}}));
    QCOMPARE(campaign->mapListEnd, (LauncherLine {9, false}));
}

void LauncherFormatTest::carriageReturnAtAChunkEdge_data()
{
    QTest::addColumn<int>("position");
    // The position is the index of the carriage return in the file: 65535 is the last byte of a
    // first chunk of 2^16 bytes, 65536 the first byte of the second, and 65537 the one after it.
    for (const int position : {(1 << 16) - 1, 1 << 16, (1 << 16) + 1})
        QTest::addRow("%d", position) << position;
}

void LauncherFormatTest::carriageReturnAtAChunkEdge()
{
    QFETCH(int, position);
    const QString name = QString(position, u'n') + QStringLiteral("tail");
    // The carriage return sits inside the name, so it has to vanish and the two parts have to
    // join, whichever chunk it falls in.
    QByteArray bytes
            = (QString(position, u'n') + QStringLiteral("\rtail\nversus\n\n\n\n\nm")).toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const LauncherReading reading = readLauncher(buffer);
    QVERIFY(std::holds_alternative<LauncherCampaign>(reading));
    QCOMPARE(std::get<LauncherCampaign>(reading).name, name);
}

// The whole text decoded at once, as the reader picks the encoding.
static QString wholeText(const QByteArray &bytes)
{
    // The encoding comes from the byte order mark, or is the system's if there is none. Decoding
    // in one call means no character is ever split, which makes the result a reference for reading
    // in pieces.
    QStringDecoder decoder(
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::System));
    return decoder.decode(bytes);
}

void LauncherFormatTest::anyChunkingReadsAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = fileText(harborRun).replace(QStringLiteral("Docks"),
                                                     QStringLiteral("D\u00F6cks \U0001D11E"));
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 mark") << encoded(QStringConverter::Utf8, text);
    QTest::newRow("UTF-16 LE mark") << encoded(QStringConverter::Utf16LE, text);
    QTest::newRow("UTF-16 BE mark, odd end") << encoded(QStringConverter::Utf16BE, text) + 'x';
    QTest::newRow("UTF-32 LE mark") << encoded(QStringConverter::Utf32LE, text);
    QByteArray broken = text.toUtf8();
    // Holds a three-byte and a four-byte sequence cut short, a byte that is never valid in UTF-8,
    // and a lead byte followed by a plain letter. The literal is split before "cks" because c is a
    // hex digit and would otherwise be taken into the escape \xc3.
    broken.replace("Docks",
                   "D\xe2\x82Z\xf0\x9f\x98\xff\xc3"
                   "cks");
    QTest::newRow("invalid UTF-8") << broken;
    QTest::newRow("invalid UTF-8 at the end") << broken + "T\nm\xe2\x82";
}

void LauncherFormatTest::anyChunkingReadsAlike()
{
    QFETCH(QByteArray, bytes);
    const QString expected = summary(parseLauncherText(wholeText(bytes)));
    // The sizes run from a single byte to more than twice the longest mark or character, four
    // bytes each, so both get cut at every inner position. The device is made anew for each size
    // because a reading uses it up.
    for (qint64 piece = 1; piece <= 9; ++piece) {
        TrickleDevice trickle(bytes, piece);
        QCOMPARE(summary(readLauncher(trickle)), expected);
    }
}

void LauncherFormatTest::invalidUtf8AroundChunkEdges_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("sequence");
    for (const int fileSize : {10 << 10, 100 << 10, 3 << 20}) {
        for (const int edge : {16 << 10, 64 << 10, fileSize - 32}) {
            for (int offset = edge - 4; offset <= edge + 4; ++offset) {
                // Keeps the broken bytes in the first line, clear of the 14-byte tail the test
                // appends. In the 10 KiB file both fixed edges lie past the end and are skipped;
                // near its end the offsets from 36 to 32 bytes before it remain, five of the nine.
                if (offset + 32 > fileSize)
                    continue;
                for (const char *sequence : {"\xe2\x82", "\xf0\x9f\x98", "\xff", "\xc3"}) {
                    QTest::addRow("%d bytes, at %d, %s", fileSize, offset,
                                  QByteArray(sequence).toHex().constData())
                            << fileSize << offset << QByteArray(sequence);
                }
            }
        }
    }
}

void LauncherFormatTest::invalidUtf8AroundChunkEdges()
{
    QFETCH(int, fileSize);
    QFETCH(int, offset);
    QFETCH(QByteArray, sequence);
    // A first line of letters that fills the file, the broken bytes inside it.
    const QByteArray tail = "\nversus\n\n\n\n\nm\n";
    QByteArray bytes = QByteArray(fileSize - tail.size(), 'n') + tail;
    // Replaces as many bytes as it puts in, so the file keeps its size and the sequence starts
    // exactly at the offset.
    bytes.replace(offset, sequence.size(), sequence);
    // Decoded whole: UTF-8, or the ANSI code page on Windows.
    const QString name
            = QStringDecoder(QStringConverter::System).decode(bytes.left(fileSize - tail.size()));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const LauncherReading reading = readLauncher(buffer);
    QVERIFY(std::holds_alternative<LauncherCampaign>(reading));
    // Compared before the names themselves: a wrong number of replacement characters then fails
    // with two numbers instead of two texts of up to 3 MiB.
    QCOMPARE(std::get<LauncherCampaign>(reading).name.size(), name.size());
    QCOMPARE(std::get<LauncherCampaign>(reading).name, name);
}

void LauncherFormatTest::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("expected");
    // A campaign whose one title line runs to the end of the file.
    const QString campaign = QStringLiteral("Versus [A|||] [%1=m] end 9+");
    // The limit is inclusive: a file of exactly that size is read, and one byte more is refused.
    // The place %1 in the expected text stays open until the test knows the title.
    QTest::newRow("8 MiB: read") << launcherSizeLimit << campaign;
    QTest::newRow("8 MiB and a byte: left out unread")
            << launcherSizeLimit + 1 << QStringLiteral("too large %1").arg(launcherSizeLimit + 1);
    QTest::newRow("4 GiB: left out unread")
            << (qint64(4) << 30) << QStringLiteral("too large %1").arg(qint64(4) << 30);
}

void LauncherFormatTest::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, expected);
    // A sparse file: its size costs no disk and no memory until read.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.launcher")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray head = "A\nversus\n\n\n\nT";
    QCOMPARE(file.write(head), head.size());
    // The file grows to two bytes short of the wanted size, the gap filled with zero bytes, and
    // the line end and map name written next bring it to the exact size. The seek is needed
    // because resizing leaves the write position just after the head.
    QVERIFY(file.resize(size - 2));
    QVERIFY(file.seek(size - 2));
    QCOMPARE(file.write("\nm"), 2);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const LauncherReading reading = readLauncher(file);
    const std::optional<LauncherReading> atPath = readLauncherAt(file.fileName());
    QVERIFY(atPath);
    QCOMPARE(summary(*atPath), summary(reading));
    if (expected.startsWith(u"too large")) {
        QCOMPARE(summary(reading), expected);
        // The size alone has to decide: a file over the limit is turned away before a byte is
        // taken from the device.
        QCOMPARE(file.pos(), 0);
        return;
    }
    // The zero bytes are part of the title line and must come through as characters. At 8388608
    // bytes, with a head of 13 and an ending of 2, the title is T and 8388593 of them.
    const QString title = u'T' + QString(size - head.size() - 2, QChar(0));
    QCOMPARE(summary(reading), expected.arg(title));
}

// A file that changes on disk before each read of it.
class ChangingFile : public QFile
{
public:
    // Inside the initialiser, `change` in the parentheses is the parameter, which hides the field
    // of the same name, so the function is moved from the argument into the field.
    ChangingFile(const QString &path, std::function<void(QFile &)> change)
        : QFile(path)
        , change(std::move(change))
    { }
    // Counts the calls of readData(), including those that fail to open the writer. The test uses
    // it to bound how long the reader goes on.
    int reads = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        // A second handle on the same path, so changing the file does not move the position of the
        // one being read. ReadWrite keeps the existing content, and if the file cannot be opened
        // the read fails with -1.
        QFile writer(fileName());
        if (!writer.open(QIODevice::ReadWrite))
            return -1;
        change(writer);
        return QFile::readData(data, maxSize);
    }

private:
    std::function<void(QFile &)> change;
};

using FileChange = std::function<void(QFile &)>;
// Lets the alias be stored in a QVariant, which addColumn and QFETCH rely on to pass a function
// from the table to the test.
Q_DECLARE_METATYPE(FileChange)

void LauncherFormatTest::fileChangingWhileRead_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<QString>("expected");
    const QByteArray head = "A\nversus\n\n\n\nT\nm\n";
    const auto append = [](const QByteArray &bytes) {
        return FileChange([bytes](QFile &file) {
            // The writer is newly opened for each read and starts at position 0, so without the
            // seek the bytes would overwrite the start of the file instead of extending it.
            file.seek(file.size());
            file.write(bytes);
        });
    };
    // The line has no end and gains 64 KiB before each read, so a reader taking 64 KiB at a time
    // would never catch up. The size reported is the limit plus one, the point where reading was
    // given up, and not the size the file has by then.
    QTest::newRow("grows past the limit in one line: left out")
            << QByteArray(1 << 20, 'n') << append(QByteArray(1 << 16, 'n'))
            << QStringLiteral("too large %1").arg(launcherSizeLimit + 1);
    QTest::newRow("grows, its verdict reached first: read")
            << head + QByteArray(1 << 16, 't') << append(QByteArray(1 << 16, 't') + "\n\n")
            << QStringLiteral("Versus [A|||] [T=m] end 9");
    QTest::newRow("shrinks to its head: read")
            << head + "T2\n" + QByteArray(1 << 20, 'm') + "\n"
            << FileChange([head](QFile &file) { file.resize(head.size()); })
            << QStringLiteral("Versus [A|||] [T=m] end 9+");
    QTest::newRow("shrinks to nothing: empty")
            << head << FileChange([](QFile &file) { file.resize(0); })
            << QStringLiteral("rejected name at line 1+");
}

void LauncherFormatTest::fileChangingWhileRead()
{
    QFETCH(QByteArray, start);
    QFETCH(FileChange, change);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.launcher"));
    {
        // The block closes this handle, and so writes its buffer out, before the changing file
        // opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(start), start.size());
    }
    ChangingFile file(path, change);
    // Unbuffered keeps QIODevice's own buffer out of the way, so that the reader's requests reach
    // readData() and the file changes before each of them.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QCOMPARE(summary(readLauncher(file)), expected);
    // Reading stops at the limit however long the file keeps growing.
    QVERIFY(file.reads > 0);
    // With a limit of 8 MiB and chunks of 64 KiB this is 128 reads plus 2 to spare for passing the
    // limit and noticing it. The check above it shows that the override was used at all.
    QVERIFY(file.reads <= launcherSizeLimit / (1 << 16) + 2);
}

void LauncherFormatTest::readAtPath_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = fileText(harborRun);
    QTest::newRow("worked example") << text.toUtf8();
    QTest::newRow("CR LF")
            << QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8();
    QTest::newRow("UTF-16 BE mark") << encoded(QStringConverter::Utf16BE, text);
    QTest::newRow("UTF-8 mark alone") << encoded(QStringConverter::Utf8, QString());
    QTest::newRow("invalid UTF-8 at the end") << text.toUtf8() + "T\nm\xe2\x82";
    QTest::newRow("empty") << QByteArray();
    // Around one chunk, which is read whole: a map title that fills the file.
    const QByteArray head = "A\nversus\n\n\n\nT";
    for (const int size : {(1 << 16) - 1, 1 << 16, (1 << 16) + 1, 3 << 20}) {
        // The head is 13 bytes and the ending 2, so the title's filler takes the rest: 65520
        // letters for a file of 65535 bytes. The sizes fall just below, on and above one chunk,
        // and well into many.
        QTest::addRow("%d bytes", size) << head + QByteArray(size - head.size() - 2, 't') + "\nm";
    }
}

// A file read by its path reads as the open file does.
void LauncherFormatTest::readAtPath()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.launcher")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The open-device reading, checked in detail by the other tests, is the reference, so only
    // agreement between the two ways of reading has to be shown here.
    const QString expected = summary(readLauncher(file));
    const std::optional<LauncherReading> reading = readLauncherAt(file.fileName());
    QVERIFY(reading);
    QCOMPARE(summary(*reading), expected);
}

void LauncherFormatTest::readAtPathNotOpened()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.launcher")));
    // What cannot be opened gives no reading at all, which differs from an empty file: that one is
    // opened and gives a reading, as readAtPath() checks.
    QCOMPARE(readLauncherAt(dir.filePath(QStringLiteral("folder.launcher"))).has_value(), false);
    QCOMPARE(readLauncherAt(dir.filePath(QStringLiteral("missing.launcher"))).has_value(), false);
}

void LauncherFormatTest::manyMaps()
{
    const int count = 100000;
    QString text = QStringLiteral("Long\nsurvival\nc\nu\np\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Title %1\nmap_%1\n").arg(i);
    // A single arg() call fills both places marked %1, so each title and map name share their
    // number. The loop adds 200000 lines to the five of the head.
    const LauncherReading reading = parseLauncherText(text);
    const auto *campaign = std::get_if<LauncherCampaign>(&reading);
    QVERIFY(campaign);
    QCOMPARE(campaign->maps.size(), count);
    QCOMPARE(campaign->maps.first(), (MapPair {"Title 0", "map_0"}));
    QCOMPARE(campaign->maps.last(), (MapPair {"Title 99999", "map_99999"}));
    QCOMPARE(campaign->mapListEnd, (LauncherLine {5 + 2 * count + 2, true}));
}

void LauncherFormatTest::modeRowTexts()
{
    QCOMPARE(modeRowText(CampaignMode::Cooperative), QStringLiteral("Cooperative"));
    QCOMPARE(modeRowText(CampaignMode::Versus), QStringLiteral("Versus"));
    QCOMPARE(modeRowText(CampaignMode::Survival), QStringLiteral("Survival"));
    // Each mode has to survive the way to its row text and back, so changing one of the texts on
    // one side only is caught here.
    for (CampaignMode mode :
         {CampaignMode::Cooperative, CampaignMode::Versus, CampaignMode::Survival})
        QCOMPARE(modeOfRowText(modeRowText(mode)), std::optional<CampaignMode>(mode));
    // A row's text has to match exactly, unlike the mode line of a file, where "VERSUS" and
    // "versus" are both accepted in lines_data().
    for (const char *text : {"versus", "VERSUS", " Versus", "Versus ", "", "Survivals"})
        QCOMPARE(modeOfRowText(QString::fromLatin1(text)), std::nullopt);
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc file has to
// be included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(LauncherFormatTest)
#include "tst_launcherformat.moc"
