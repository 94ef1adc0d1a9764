// SPDX-License-Identifier: MIT
#include "catalogue/missionfile.h"
#include "game/contentfolders.h"

#include "coresupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

#include <functional>
#include <memory>

// A file in the layout of Valve's own: comments, a poster whose texts are
// shown in other languages only, three modes and one this game has not.
static const QByteArray harbor = R"(// The Harbor, a test campaign
"mission"
{
	"Name"		"Harbor"
	"Version"	"3"
	"Author"	"Tidewater Mappers"
	"Website"	"https://example.org/harbor"
	"DisplayTitle"	"#Harbor_Title"
	"Description"	"Three docks and a lighthouse."

	"poster"
	{
		"posterImage"		"LoadingScreen_Harbor"
		"posterTitle"		"#Harbor_Title" [$!ENGLISH]
		"posterTitle_y"		"395"
	}

	"modes"
	{
		"coop"
		{
			"1"
			{
				"Map"		"hr_docks"
				"DisplayName"	"#Harbor_Docks"
				"Image"		"maps/hr_docks"
			}
			"2"
			{
				"Map"		"hr_lighthouse"
				"DisplayName"	"The Lighthouse"
				"Image"		"maps/hr_lighthouse"
			}
			"3"
			{
				"Map"		"hr_bridge"
			}
		}
		"versus"
		{
			"1" { "Map" "hr_docks_vs" "DisplayName" "#Harbor_Docks" }
			"2" { "Map" "hr_lighthouse_vs" }
		}
		"survival"
		{
			"1" { "Map" "hr_pier_survival" "DisplayName" "#Harbor_Missing" }
		}
		"scavenge"
		{
			"1" { "Map" "hr_scavenge" }
		}
	}
}
)";

// A mission file around the body of its modes block, which starts on line 7.
static QByteArray mission(const QByteArray &modes,
                          const QByteArray &head = "\"Name\" \"Test\"\n\"Version\" \"1\"\n")
{
    return "\"mission\"\n{\n" + head + "\"modes\"\n{\n" + modes + "}\n}\n";
}

// A mode's block, its chapters starting on the line after the next.
static QByteArray modeBlock(const QByteArray &mode, const QByteArray &chapters)
{
    return '"' + mode + "\"\n{\n" + chapters + "}\n";
}

// A chapter on one line.
static QByteArray chapter(const QByteArray &number, const QByteArray &map)
{
    // The number is text and neither argument is escaped, so that rows can write keys such as "01"
    // or "x" and maps such as "c1;exec x" just as a file would hold them.
    return '"' + number + "\" { \"Map\" \"" + map + "\" }\n";
}

// Chapters "1" to `count` in ascending order with the maps m1, m2 and so on, one to a line;
// chapters(2) gives "1" with m1 and "2" with m2.
static QByteArray chapters(int count)
{
    QByteArray text;
    for (int number = 1; number <= count; ++number)
        text += chapter(QByteArray::number(number), "m" + QByteArray::number(number));
    return text;
}

// The encoder puts the mark before the first character, FF FE for UTF-16 LE and FE FF for UTF-16
// BE.
static QByteArray withBom(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// Without the WriteBom flag the encoder starts with the first character itself, so ASCII text has
// a NUL as its second byte.
static QByteArray withoutBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder(text);
}

// "coop=m1,m2;versus=v1": each mode read, with its chapters' maps in order.
static QString modesNotation(const Mission &mission)
{
    // The modes stand in the order in which the reader lists them, not sorted here, so a
    // comparison with this text checks the order of modes and chapters too.
    QStringList modes;
    for (const MissionMode &mode : mission.modes) {
        QStringList maps;
        for (const MissionChapter &chapter :
             mission.modes.isEmpty() ? QList<MissionChapter>() : mode.chapters)
            maps << chapter.map;
        modes << gameModeWord(mode.mode) + u'=' + maps.join(u',');
    }
    return modes.join(u';');
}

// "ChapterAfterGap 9 coop 3": a warning's kind, line, mode and text; the mode
// only for the mode and chapter warnings.
static QString warningNotation(const MissionWarning &warning)
{
    // Indexed by the enum's value, so the names must stand in the order of MissionWarningKind. A
    // kind added or moved there has to be added or moved here too, as the compiler does not
    // compare the two.
    static const char *const kinds[] = {"Utf16",
                                        "NotUtf8",
                                        "NameNotLettersAndDigits",
                                        "VersionNotDigits",
                                        "ModeWithoutChapterOne",
                                        "ChapterKeyNotNumber",
                                        "ChapterTwice",
                                        "ChapterAfterGap"};
    QString text = QLatin1String(kinds[int(warning.kind)]) + u' ' + QString::number(warning.line);
    // This relies on the order of the kinds as well: those from ModeWithoutChapterOne on belong to
    // a mode, the four before it to the file or its head.
    if (warning.kind >= MissionWarningKind::ModeWithoutChapterOne)
        text += u' ' + gameModeWord(warning.mode);
    // A warning without text ends after its line, as in "Utf16 0", so no expected string has a
    // space at its end.
    if (!warning.text.isEmpty())
        text += u' ' + warning.text;
    return text;
}

static QStringList warningsOf(const Mission &mission)
{
    // The order of the warnings is kept, so the tests also fix the order in which the reader gives
    // them.
    QStringList warnings;
    for (const MissionWarning &warning : mission.warnings)
        warnings << warningNotation(warning);
    return warnings;
}

// "KeyValues 3 OpenBlock", "ChapterMap 9 coop 2", "MapName 9 coop 1 a b": a
// rejection's rule, line and details.
static QString rejectionNotation(const MissionRejection &rejected)
{
    // Both tables are indexed by enum value, this one by MissionRule and the next by the key-value
    // fault, and must follow the order of their enums.
    static const char *const rules[]
            = {"SizeLimit", "NotText",      "KeyValues",  "MissionBlock", "Name",
               "Modes",     "PlayableMode", "ChapterMap", "MapName",      "ChapterLimit"};
    static const char *const faults[] = {
            "None",      "StrayClosingBrace", "BlockWithoutKey", "KeyWithoutValue",    "OpenQuote",
            "OpenBlock", "TooDeep",           "BadCondition",    "ConditionWithoutKey"};
    QString text = QLatin1String(rules[int(rejected.rule)]) + u' ' + QString::number(rejected.line);
    // The rules left to the default, such as NotText, Name or Modes, are told by their line alone.
    // The others add what their own fields hold; the fault, for instance, is written for KeyValues
    // and for no other rule.
    switch (rejected.rule) {
    case MissionRule::SizeLimit:
        text += u' ' + QString::number(rejected.size);
        break;
    case MissionRule::KeyValues:
        text += u' ' + QLatin1String(faults[int(rejected.fault)]);
        break;
    case MissionRule::ChapterMap:
    case MissionRule::MapName:
        text += u' ' + gameModeWord(rejected.mode) + u' ' + QString::number(rejected.chapter);
        // A missing map leaves no text to show, as in "ChapterMap 10 coop 2", while MapName gives
        // the refused name as written, spaces included: "MapName 9 survival 1 hr docks".
        if (!rejected.text.isEmpty())
            text += u' ' + rejected.text;
        break;
    case MissionRule::ChapterLimit:
        text += u' ' + gameModeWord(rejected.mode);
        break;
    default:
        break;
    }
    return text;
}

static QString readingNotation(const MissionReading &reading)
{
    // One string for either outcome lets a single QCOMPARE show what happened: a row that expects
    // "coop=c1" and fails prints the rejection with its rule and line, not just that there was no
    // mission.
    if (const auto *rejected = std::get_if<MissionRejection>(&reading))
        return QStringLiteral("rejected ") + rejectionNotation(*rejected);
    return std::get<Mission>(reading).modes.isEmpty() ? QString()
                                                      : modesNotation(std::get<Mission>(reading));
}

#ifdef QUORVANE_KEYVALUES_TREE
// The key-value tree as JSON: a key written twice gives an array of its values
// in file order; {"fault": true} when the reading stopped at a fault.
static QJsonObject treeJson(const QList<KeyValue> &keys)
{
    // A QJsonObject keeps its keys sorted, so the order of different keys is not compared, while
    // the values of one repeated key keep their order. Keys differing in letter case are different
    // members.
    QJsonObject tree;
    for (const KeyValue &key : keys) {
        // A block becomes an object by recursion, a plain value a string. Neither is an array, so
        // an array found under a key can come only from an earlier repetition of that key.
        const QJsonValue value = key.isBlock ? QJsonValue(treeJson(key.block)) : key.value;
        const QJsonValue before = tree.value(key.key);
        if (before.isUndefined()) {
            tree.insert(key.key, value);
        } else {
            // The second value turns the first into an array and later ones are appended: "Map"
            // "a", "Map" "b", "Map" "c" gives ["a"], then ["a","b"], then ["a","b","c"].
            QJsonArray values = before.isArray() ? before.toArray() : QJsonArray {before};
            values.append(value);
            tree.insert(key.key, values);
        }
    }
    return tree;
}

// Decodes as the readers do: UTF-16 after its byte-order mark, else UTF-8.
static QString decodedText(const QByteArray &bytes)
{
    // The mark alone decides on UTF-16. Text in UTF-16 without one goes down the UTF-8 way and
    // keeps its NUL characters, which is why npmReadsOtherwise names those rows.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        // The two bytes of the mark are cut off before decoding, so that it does not end up in
        // front of the first token.
        return decoder(QByteArrayView(bytes).sliced(2));
    }
    // QString::fromUtf8 puts U+FFFD where bytes are no UTF-8 and does not fail, so rows with
    // Windows-1252 bytes still give a text to compare.
    return QString::fromUtf8(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
}

// Rows whose text vdf-parser, the independent reader, reads otherwise than
// the game does; each is checked to differ, so that the list stays true.
static const QHash<QString, QString> npmReadsOtherwise = {
        {"a condition before a block",
         "vdf-parser evaluates conditions after values only, and keeps the block"},
        {"conditions ignore letter case", "vdf-parser knows conditions in capitals only"},
        {"escapes in a title", "vdf-parser keeps \\\\ and \\\" as written"},
        {"a key and its value on two lines",
         "vdf-parser reads a line by itself: a lone key must open a block"},
        {"nested too deep", "vdf-parser sets no bound on nesting"},
        {"a #base line is a key like another", "vdf-parser takes no # in an unquoted key"},
        // UTF-16 without a byte-order mark: NUL between the characters, which
        // vdf-parser takes for no token and ours for unquoted ones. The
        // readers leave such bytes unparsed (not text, not UTF-16 LE).
        {"UTF-16 without a byte-order mark", "NUL bytes"},
        {"UTF-16 LE without a byte-order mark", "NUL bytes"},
};

// vdf-parser's reader (tests/npm/keyvalues/tree.js), started once for the
// suite: it answers each path written to it with a line of JSON. Linux builds
// only: Wine cannot hand a Linux program's output to a Windows test.
static std::unique_ptr<QProcess> vdfParser;

// vdf-parser's start, its answer to one path, its end. Slowest seen: 0.31 s.
constexpr TimeBound vdfParserBound {"vdf-parser start, answer or end", 60000};

// Waits for `done` of vdf-parser within vdfParserBound; notes the time.
static bool vdfParserDid(const std::function<bool(int)> &done)
{
    QElapsedTimer clock;
    clock.start();
    // `done` gets the whole bound in milliseconds; one that waits several times has to share it
    // out itself, as independentReading does.
    const bool did = done(vdfParserBound.ms());
    // The time is noted after a failure too, so a wait that ran out is on record like any other.
    noteTime(vdfParserBound, clock.elapsed());
    return did;
}

// Has to run before the first comparison, as independentReading uses the process without a check;
// initTestCase sees to that.
static void startIndependentReader()
{
    vdfParser = std::make_unique<QProcess>();
    // The program's error output goes straight to the test's own, so its messages are seen and
    // cannot mix with the JSON lines on its standard output.
    vdfParser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vdfParser->start(QStringLiteral(QUORVANE_NODE), {QStringLiteral(QUORVANE_KEYVALUES_TREE)});
    // start() returns before the program runs. Waiting here makes a wrong path to it fail
    // initTestCase, after which Qt Test runs none of the test functions.
    QVERIFY(vdfParserDid([](int ms) { return vdfParser->waitForStarted(ms); }));
}

static void stopIndependentReader()
{
    // The end of its input is what tells the program that no more paths follow, so the channel is
    // closed before the wait; the other way round the wait would last for the whole bound.
    vdfParser->closeWriteChannel();
    QVERIFY(vdfParserDid([](int ms) { return vdfParser->waitForFinished(ms); }));
    QCOMPARE(vdfParser->exitCode(), 0);
    // Last, because exitCode() is asked of this object. It also ends the process object here, not
    // when the program's static variables are destroyed.
    vdfParser.reset();
}

// Reads `bytes` with vdf-parser too and compares the trees, unless the row is
// one that npmReadsOtherwise names.
// vdf-parser's reading of `bytes`: {"tree": ...} or {"fault": true}; empty
// when it gave no answer.
static QJsonObject independentReading(const QByteArray &bytes)
{
    // The folder is declared first and stays in scope until the answer has been read, so the file
    // is still there when vdf-parser opens it.
    TemporaryFolder folder;
    QFile file(folder.filePath(QStringLiteral("sample.txt")));
    // A write that falls short counts as a failure too, or vdf-parser would be given a cut sample
    // and a difference would be blamed on the readers.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // Closing writes out what QFile still buffers. It must come before the path is sent, since the
    // other process may open the file at once.
    file.close();
    // The line break ends the request. Each path gets one line back, so requests and answers stay
    // in step as long as every answer is read before the next path is written.
    vdfParser->write(file.fileName().toUtf8() + '\n');
    const bool answered = vdfParserDid([](int ms) {
        QElapsedTimer clock;
        clock.start();
        // The line may be there already or arrive in several pieces, so this asks for a whole line
        // before each wait, not just for some bytes.
        while (!vdfParser->canReadLine()) {
            // All waits together share the one bound. The remainder is kept at 1 or more because
            // QProcess takes -1 as no limit: with 60001 ms gone of 60000 the difference would be
            // just that.
            if (!vdfParser->waitForReadyRead(int(qMax<qint64>(1, ms - clock.elapsed()))))
                return false;
        }
        return true;
    });
    if (!answered)
        return {};
    // Text that is no JSON gives a null document and so an empty object, which the callers treat
    // like no answer at all.
    QJsonObject theirs = QJsonDocument::fromJson(vdfParser->readLine()).object();
    // Whatever else the answer says of the fault is dropped, so that it equals the plain {"fault":
    // true} built for our own reader.
    if (theirs.contains(QLatin1String("fault")))
        theirs = QJsonObject {{"fault", true}};
    return theirs;
}

// Checks parseKeyValues on the bytes, not the mission or text readers above it. A failed QVERIFY
// leaves this function only: the test is marked as failed, but its caller goes on with the next
// statement.
static void compareWithIndependentReader(const QByteArray &bytes)
{
    const QJsonObject theirs = independentReading(bytes);
    QVERIFY2(!theirs.isEmpty(), "vdf-parser gave no answer, or no JSON");
    const KeyValueReading reading = parseKeyValues(decodedText(bytes));
    // Only whether the reading stopped is compared; the kind of fault and its line are checked by
    // the expected columns of the tests.
    const QJsonObject ours = reading.complete ? QJsonObject {{"tree", treeJson(reading.keys)}}
                                              : QJsonObject {{"fault", true}};
    // Tests without rows, such as fields and sizeLimit, have no tag. The text is then empty, is
    // not in the list, and the trees must agree.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (npmReadsOtherwise.contains(tag)) {
        // A row in the list must differ. If a newer vdf-parser came to agree, this would fail and
        // the row's entry could go.
        QVERIFY2(theirs != ours, qPrintable(npmReadsOtherwise.value(tag)));
        return;
    }
    // QVERIFY would print no more than the expression, so both trees are written out first, each
    // cut at 2000 bytes to keep the log readable.
    if (theirs != ours)
        qWarning() << "ours:" << QJsonDocument(ours).toJson(QJsonDocument::Compact).left(2000)
                   << "\nvdf-parser's:"
                   << QJsonDocument(theirs).toJson(QJsonDocument::Compact).left(2000);
    QVERIFY(theirs == ours);
}

// The texts of a texts file as vdf-parser reads its bytes, "token=text" with
// the token case-folded, sorted: the tokens of lang/Tokens, the later of a
// token written twice, without the translators' notes. Its own decoding
// (Node's UTF-16 and UTF-8) stands beside the reader's in-place UTF-16 and
// its UTF-8 check.
static void compareTextsWithIndependentReader(const QByteArray &bytes, const QStringList &texts)
{
    const QJsonObject theirs = independentReading(bytes);
    // Needs a sample without a key-value fault, since a fault gives no tree; textTokens calls this
    // only for rows that expect no problem.
    QVERIFY2(theirs.contains(QLatin1String("tree")), "vdf-parser read no tree");
    const auto member = [](const QJsonObject &object, const char *name) {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // Block names are matched without regard to letter case, as the readers do. Of a block
            // written twice, which treeJson and vdf-parser show as an array, the first counts; a
            // name not found gives an empty object, and so no texts.
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it->isArray() ? it->toArray().first().toObject() : it->toObject();
        }
        return QJsonObject();
    };
    const QJsonObject tokens
            = member(member(theirs.value(QLatin1String("tree")).toObject(), "lang"), "Tokens");
    QMap<QString, QString> read;
    for (auto it = tokens.constBegin(); it != tokens.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("[english]"), Qt::CaseInsensitive))
            continue;
        // Of an array the last value is taken, as the later text wins. Spellings such as "A" and
        // "a" are two members, visited in the object's sorted order, and fall together here: "a"
        // comes after "A" and replaces its text, which gives "a=second".
        read.insert(it.key().toCaseFolded(),
                    it->isArray() ? it->toArray().last().toString() : it->toString());
    }
    // QMap hands its keys out sorted, which is the order in which the rows list their texts.
    QStringList lines;
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        lines << it.key() + u'=' + it.value();
    QCOMPARE(lines, texts);
}
#else // a Windows build: nothing to compare with
// The same names and parameters as above, so that the tests call them without conditions of their
// own. The expected columns are checked in such a build all the same.
static void startIndependentReader() { }
static void stopIndependentReader() { }
static void compareWithIndependentReader(const QByteArray &) { }
static void compareTextsWithIndependentReader(const QByteArray &, const QStringList &) { }
#endif

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// that name, which then runs once for each row; initTestCase and cleanupTestCase run once, before
// and after all of them.
class MissionFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startIndependentReader(); }
    void cleanupTestCase() { stopIndependentReader(); }
    void fields();
    void modes_data();
    void modes();
    void warnings_data();
    void warnings();
    void rejections_data();
    void rejections();
    void sizeLimit();
    void cutAtEveryCharacter();
    void mapNames_data();
    void mapNames();
    void titles_data();
    void titles();
    void textTokens_data();
    void textTokens();
    void searchPaths_data();
    void searchPaths();
    void contentFolders_data();
    void contentFolders();
};

// Reads the full sample and checks each field as written: "#Harbor_Title" stays a token here,
// since looking texts up is left to missionTitle and chapterTitle.
void MissionFileTest::fields()
{
    const MissionReading reading = readMission(harbor);
    // This must hold before std::get, which throws when the variant holds the rejection.
    QVERIFY(std::holds_alternative<Mission>(reading));
    // A reference into `reading`, valid as long as that is; `first` and `third` below refer into
    // it in turn.
    const Mission &read = std::get<Mission>(reading);
    QCOMPARE(read.name, QStringLiteral("Harbor"));
    QCOMPARE(read.version, QStringLiteral("3"));
    QCOMPARE(read.author, QStringLiteral("Tidewater Mappers"));
    QCOMPARE(read.website, QStringLiteral("https://example.org/harbor"));
    QCOMPARE(read.displayTitle, QStringLiteral("#Harbor_Title"));
    QCOMPARE(read.description, QStringLiteral("Three docks and a lighthouse."));
    QCOMPARE(read.posterImage, QStringLiteral("LoadingScreen_Harbor"));
    // The sample's scavenge block is missing here without a trace: it is neither a mode nor, as
    // the empty list of warnings further down shows, a reason to warn.
    QCOMPARE(modesNotation(read),
             QStringLiteral("coop=hr_docks,hr_lighthouse,hr_bridge;versus=hr_docks_vs,hr_"
                            "lighthouse_vs;survival=hr_pier_survival"));
    const MissionChapter &first = read.modes.first().chapters.first();
    QCOMPARE(first.displayName, QStringLiteral("#Harbor_Docks"));
    QCOMPARE(first.image, QStringLiteral("maps/hr_docks"));
    // The line of the chapter's key "1", not of its "Map", which is two lines further down in the
    // sample.
    QCOMPARE(first.line, 22);
    const MissionChapter &third = read.modes.first().chapters.at(2);
    // QString compares null and empty as equal, so this asks for no text and does not tell the two
    // apart.
    QCOMPARE(third.displayName, QString());
    QCOMPARE(third.image, QString());
    QCOMPARE(read.modes.at(1).chapters.first().line, 41);
    QCOMPARE(warningsOf(read), QStringList());
    compareWithIndependentReader(harbor);
}

// Rows of files that are accepted, with the expected modes in the form modesNotation writes. What
// the reader leaves out, such as a chapter after a gap, is simply not in that text.
void MissionFileTest::modes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("modes");

    QTest::newRow("one mode, one chapter")
            << mission(modeBlock("coop", chapter("1", "c1"))) << "coop=c1";
    QTest::newRow("survival alone")
            << mission(modeBlock("survival", chapters(2))) << "survival=m1,m2";
    // The file has survival first and coop last, yet the result is coop, versus, survival: the
    // order is the reader's own, not the file's.
    QTest::newRow("modes in any order and letter case")
            << mission(modeBlock("SURVIVAL", chapter("1", "s1")) + modeBlock("Versus", chapters(1))
                       + modeBlock("coop", chapter("1", "c1")))
            << "coop=c1;versus=m1;survival=s1";
    QTest::newRow("chapters out of order") << mission(
            modeBlock("coop", chapter("3", "c3") + chapter("1", "c1") + chapter("2", "c2")))
                                           << "coop=c1,c2,c3";
    // Sorted as text, "10" would come before "2". The file writes it first, so neither the file's
    // order nor an order by text gives the expected list.
    QTest::newRow("ten chapters, in number order")
            << mission(modeBlock("coop", chapter("10", "m10") + chapters(9)))
            << "coop=m1,m2,m3,"
               "m4,m5,m6,m7,"
               "m8,m9,m10";
    // Chapter 3 is left out although it is well formed, because chapter 2 is missing; the file is
    // still accepted.
    QTest::newRow("a gap ends the chapters")
            << mission(modeBlock("coop", chapter("1", "c1") + chapter("3", "c3"))) << "coop=c1";
    QTest::newRow("other modes ignored")
            << mission(modeBlock("scavenge", chapters(1)) + modeBlock("realism", chapters(1))
                       + modeBlock("versus", chapter("1", "v1")))
            << "versus=v1";
    QTest::newRow("a mode without chapter 1 left out")
            << mission(modeBlock("coop", chapter("2", "c2")) + modeBlock("versus", chapters(1)))
            << "versus=m1";
    // The first block counts as a whole and nothing is merged: the second one's chapter 2 with m2
    // does not appear.
    QTest::newRow("a mode written twice: the first")
            << mission(modeBlock("coop", chapter("1", "first")) + modeBlock("coop", chapters(2)))
            << "coop=first";
    QTest::newRow("a chapter written twice: the first")
            << mission(modeBlock("coop", chapter("1", "first") + chapter("1", "second")))
            << "coop="
               "first";
    // Keys must be plain numbers as one would write them. Were "01" taken for 1, it would come
    // first and give x; were "+2" taken for 2, the result would be coop=c1,x.
    QTest::newRow("keys that are no chapter numbers")
            << mission(modeBlock("coop",
                                 chapter("01", "x") + chapter("+2", "x") + chapter("a", "x")
                                         + chapter("1", "c1") + chapter("1.5", "x")))
            << "coop=c1";
    // A mode's name with a value in place of a block is passed over and does not reject the file,
    // as long as another mode can be played.
    QTest::newRow("a mode that is a value")
            << mission("\"coop\" \"1\"\n" + modeBlock("versus", chapters(1))) << "versus=m1";
    // $X360 does not hold and $WIN32 does, so the first "Map" of chapter 1 is dropped and the
    // second is read. In chapter 2 both parts joined by && hold, the first being negated.
    QTest::newRow("conditions") << mission(
            modeBlock("coop",
                      "\"1\" { \"Map\" \"c1_x360\" [$X360] \"Map\" \"c1\" [$WIN32] }\n"
                      "\"2\" { \"Map\" \"c2\" [$!X360&&$ENGLISH] }\n"))
                                << "coop=c1,c2";
    // A condition between a key and its brace decides on the whole block. The first "1" is gone
    // before chapters are counted, so the second is not a repetition that would lose to it.
    QTest::newRow("a condition before a block")
            << mission(modeBlock("coop",
                                 "\"1\" [$X360]\n{ \"Map\" \"c1_x360\" }\n"
                                 "\"1\" [$WIN32]\n{ \"Map\" \"c1\" }\n"))
            << "coop=c1";
    // If $x360 were not known for $X360, the first "Map" would stay or the file would be rejected;
    // b shows that it was dropped.
    QTest::newRow("conditions ignore letter case")
            << mission(modeBlock("coop", "\"1\" { \"Map\" \"a\" [$x360] \"Map\" \"b\" }\n"))
            << "coop=b";
    QTest::newRow("a key and its value on two lines")
            << mission(modeBlock("coop", "\"1\" { \"Map\"\n\"c1\" }\n")) << "coop=c1";
    // The other file is not read in: the line is a key with a value beside the mission block, and
    // such keys at the top do no harm.
    QTest::newRow("a #base line is a key like another")
            << "#base \"../../cfg/other.txt\"\n" + mission(modeBlock("coop", chapters(1)))
            << "coop=m1";
    QTest::newRow("unquoted tokens, CR LF")
            << QByteArray("mission\r\n{\r\n\tName Test\r\n\tmodes\r\n\t{\r\n\t\tcoop\r\n\t\t{\r\n"
                          "\t\t\t1 { Map c1 }\r\n\t\t}\r\n\t}\r\n}\r\n")
            << "coop=c1";
    // The most chapters a mode may have; 101 are a ChapterLimit among the rejections.
    QTest::newRow("100 chapters") << mission(modeBlock("coop", chapters(100)))
                                  << QStringLiteral("coop=m1,") + [] {
                                         // Builds m2 to m100. The first map is in the literal
                                         // before it, so that the joined list needs no comma at
                                         // its start.
                                         QStringList maps;
                                         for (int number = 2; number <= 100; ++number)
                                             maps << u'm' + QString::number(number);
                                         return maps.join(u',');
                                     }();
    QTest::newRow("UTF-8 with a byte-order mark")
            << "\xef\xbb\xbf" + mission(modeBlock("coop", chapter("1", "c1"))) << "coop=c1";
    // The same modes as fields() expects from the UTF-8 sample, so the encoding makes no
    // difference to what is read, apart from a warning.
    QTest::newRow("UTF-16 LE")
            << withBom(QString::fromUtf8(harbor), QStringConverter::Utf16LE)
            << "coop=hr_docks,hr_lighthouse,hr_bridge;versus=hr_docks_vs,hr_lighthouse_vs;"
               "survival=hr_pier_survival";
    QTest::newRow("UTF-16 BE") << withBom(
            QString::fromUtf8(mission(modeBlock("coop", chapters(2)))), QStringConverter::Utf16BE)
                               << "coop=m1,m2";
}

void MissionFileTest::modes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, modes);
    // A rejected file shows up here as "rejected ..." and cannot pass for a mission, since no row
    // expects such a text.
    QCOMPARE(readingNotation(readMission(bytes)), modes);
    compareWithIndependentReader(bytes);
}

// Rows of files that are accepted but not quite right, with every warning expected, in order. A
// warning too many fails the row as much as one missing.
void MissionFileTest::warnings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray coop = modeBlock("coop", chapters(1));
    QTest::newRow("none") << mission(coop) << QStringList();
    QTest::newRow("a Name with a space")
            << mission(coop, "\"Name\" \"My Campaign\"\n\"Version\" \"1\"\n")
            << QStringList("NameNotLettersAndDigits 3 My Campaign");
    // The two bytes C3 A9 are one valid letter, so this is a matter of the name and not of the
    // encoding: no NotUtf8 comes with it.
    QTest::newRow("a Name with letters beyond A-Z")
            << mission(coop, "\"Name\" \"Caf\xc3\xa9\"\n\"Version\" \"1\"\n")
            << QStringList(QString::fromUtf8("NameNotLettersAndDigits 3 Caf\xc3\xa9"));
    QTest::newRow("a Version with a dot") << mission(coop, "\"Name\" \"A1\"\n\"Version\" \"1.2\"\n")
                                          << QStringList("VersionNotDigits 4 1.2");
    QTest::newRow("no Version: the mission's line")
            << mission(coop, "\"Name\" \"A1\"\n\n") << QStringList("VersionNotDigits 1");
    QTest::newRow("a mode without chapter 1, one after a gap, no numbers")
            << mission(modeBlock("versus", chapter("2", "v2") + chapter("x", "x"))
                       + modeBlock("coop",
                                   chapter("1", "c1") + chapter("1", "again") + chapter("4", "c4")
                                           + chapter("3", "c3")))
            << QStringList({"ChapterTwice 15 coop 1", "ChapterAfterGap 17 coop 3",
                            "ChapterKeyNotNumber 10 versus x", "ChapterAfterGap 9 versus 2",
                            "ModeWithoutChapterOne 7 versus versus"});
    // An empty "Map" in a chapter that counts would reject the file, as the rejections show.
    // Chapter 3 is dropped for the gap before its map is looked at.
    QTest::newRow("an empty Map after a gap is not read")
            << mission(modeBlock("coop", chapter("1", "c1") + chapter("3", "")))
            << QStringList("ChapterAfterGap 10 coop 3");
    QTest::newRow("UTF-16") << withBom(QString::fromUtf8(mission(coop)), QStringConverter::Utf16LE)
                            << QStringList("Utf16 0");
    QTest::newRow("not UTF-8: the first line that is not")
            << mission(coop,
                       "\"Name\" \"Test\"\n\"Version\" \"1\"\n\"Author\" \"Ren\xe9\" // "
                       "Windows-1252\n\"Website\" \"\xff\"\n")
            << QStringList("NotUtf8 5");
    // E2 82 begins a character of three bytes, and the line break stands where the third should
    // be. The line named is the one where the sequence starts, not the next.
    QTest::newRow("not UTF-8: a sequence cut at a line end")
            << mission(coop, "\"Name\" \"Test\"\n\"Version\" \"1\"\n\"Author\" \"x\" // \xe2\x82\n")
            << QStringList("NotUtf8 5");
}

void MissionFileTest::warnings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);
    const MissionReading reading = readMission(bytes);
    // Stops before std::get below could throw, and prints the rejection as the reason.
    QVERIFY2(std::holds_alternative<Mission>(reading), qPrintable(readingNotation(reading)));
    QCOMPARE(warningsOf(std::get<Mission>(reading)), warnings);
    compareWithIndependentReader(bytes);
}

// Rows of files that are rejected, with the rule, line and details expected. The line is that of
// the nearest key there is to point at: the chapter, the mode, "modes" or "mission"; 0 when there
// is not even a mission block.
void MissionFileTest::rejections_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rejection");

    const QByteArray coop = modeBlock("coop", chapters(1));
    QTest::newRow("empty") << QByteArray() << "MissionBlock 0";
    QTest::newRow("only a comment") << QByteArray("// nothing\n") << "MissionBlock 0";
    QTest::newRow("another top-level block")
            << QByteArray("\"missions\" { \"Name\" \"A\" }") << "MissionBlock 0";
    QTest::newRow("mission as a value") << QByteArray("\"mission\" \"x\"") << "MissionBlock 0";
    QTest::newRow("cut in a chapter: the chapter's line")
            << mission(coop).left(mission(coop).indexOf("\"m1\"")) << "KeyValues 9 OpenBlock";
    QTest::newRow("a stray closing brace") << mission(coop) + "}\n"
                                           << "KeyValues 13 "
                                              "StrayClosingBrace";
    // Four blocks are opened and three closed. The braces close the chapter, coop and modes in
    // turn, which leaves "mission" open, and so the line is 1 and not the line where the brace was
    // forgotten.
    QTest::newRow("a brace missing inside")
            << mission(modeBlock("coop", "\"1\" { \"Map\" \"c1\"\n")) << "KeyValues 1 OpenBlock";
    QTest::newRow("a key without a value")
            << mission(modeBlock("coop", "\"1\" { \"Map\" }\n")) << "KeyValues 9 KeyWithoutValue";
    // The text begun before c1 takes in all that follows, braces and line breaks too, as no other
    // quote comes. The line is the one where it was opened.
    QTest::newRow("a quote left open")
            << mission(modeBlock("coop", "\"1\" { \"Map\" \"c1 }\n")) << "KeyValues 9 OpenQuote";
    QTest::newRow("a condition of another form")
            << mission(modeBlock("coop", "\"1\" { \"Map\" \"c1\" [X360] }\n"))
            << "KeyValues 9 BadCondition";
    // All 70 blocks are closed again, so depth is the only thing wrong with them; they stand on
    // one line, the first of the modes.
    QTest::newRow("nested too deep")
            << mission(QByteArray("\"x\" {").repeated(70) + QByteArray("}").repeated(70) + coop)
            << "KeyValues 7 TooDeep";
    // The file is read to its end even after the mission block is closed, so what follows it has
    // to be well formed too.
    QTest::newRow("garbage after the mission") << mission(coop) + "\"tail\"\n"
                                               << "KeyValues 13 KeyWithoutValue";
    // QByteArrayLiteral takes its size from the literal. A plain char pointer would end at the NUL
    // and the byte under test would be lost.
    QTest::newRow("a NUL byte: its line")
            << mission(coop, QByteArrayLiteral("\"Name\" \"Test\"\n\"Version\" \"1\0\"\n"))
            << "NotText 4";
    QTest::newRow("UTF-16 without a byte-order mark")
            << withoutBom(QString::fromUtf8(mission(coop))) << "NotText 1";
    // Without a "Name", with an empty one or with a block in its place the outcome is the same
    // rule, at the line of "mission".
    QTest::newRow("no Name") << mission(coop, "\"Version\" \"1\"\n") << "Name 1";
    QTest::newRow("an empty Name") << mission(coop, "\"Name\" \"\"\n") << "Name 1";
    QTest::newRow("Name as a block") << mission(coop, "\"Name\" { }\n") << "Name 1";
    QTest::newRow("no modes") << QByteArray("\"mission\"\n{\n\"Name\" \"A\"\n}\n") << "Modes 1";
    QTest::newRow("modes as a value")
            << QByteArray("\"mission\"\n{\n\"Name\" \"A\"\n\"modes\" \"coop\"\n}\n") << "Modes 1";
    // The block is there, so this is not the Modes rule: the line is that of "modes" itself, 5.
    QTest::newRow("an empty modes block") << mission("") << "PlayableMode 5";
    QTest::newRow("no mode this game plays")
            << mission(modeBlock("scavenge", chapters(3)) + modeBlock("realism", chapters(1)))
            << "PlayableMode 5";
    // Such a mode only gives a warning when another can be played; with none left the file is
    // rejected.
    QTest::newRow("no mode with chapter 1")
            << mission(modeBlock("coop", chapter("2", "c2")) + modeBlock("versus", ""))
            << "PlayableMode 5";
    // Chapter 1 is sound, yet the file is rejected as a whole: a chapter that counts must not go
    // missing silently. The line is chapter 2's own.
    QTest::newRow("a chapter without Map")
            << mission(modeBlock("coop", chapter("1", "c1") + "\"2\" { \"DisplayName\" \"x\" }\n"))
            << "ChapterMap 10 coop 2";
    QTest::newRow("an empty Map") << mission(modeBlock("versus", chapter("1", "")))
                                  << "ChapterMap 9 versus 1";
    // Spaces alone count as no map, ChapterMap, while a space inside a name is a MapName with the
    // name shown.
    QTest::newRow("a Map of spaces")
            << mission(modeBlock("coop", chapter("1", "  "))) << "ChapterMap 9 coop 1";
    QTest::newRow("a chapter that is a value")
            << mission(modeBlock("coop", "\"1\" \"c1\"\n")) << "ChapterMap 9 coop 1";
    QTest::newRow("Map as a block")
            << mission(modeBlock("coop", "\"1\" { \"Map\" { } }\n")) << "ChapterMap 9 coop 1";
    QTest::newRow("a Map with a space") << mission(modeBlock("survival", chapter("1", "hr docks")))
                                        << "MapName 9 survival 1 "
                                           "hr docks";
    QTest::newRow("a Map with a semicolon") << mission(modeBlock("coop", chapter("1", "c1;exec x")))
                                            << "MapName 9 coop 1 c1;exec x";
    QTest::newRow("101 chapters") << mission(modeBlock("coop", chapters(101)))
                                  << "ChapterLimit 7 coop";
    QTest::newRow("10,000 chapters")
            << mission(modeBlock("coop", chapters(9)) + modeBlock("versus", chapters(10000)))
            << "ChapterLimit 19 versus";
}

void MissionFileTest::rejections()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rejection);
    QCOMPARE(readingNotation(readMission(bytes)), "rejected " + rejection);
    // Rows rejected for a mission rule are often sound key-value text, and both readers must then
    // give the same tree; only those with a KeyValues fault should stop both.
    compareWithIndependentReader(bytes);
}

// Exactly the limit is read; a byte more is not, whatever it holds.
void MissionFileTest::sizeLimit()
{
    QByteArray bytes = mission(modeBlock("coop", chapters(1)));
    // The filling is a comment, so it changes nothing in the mission. The two slashes and the line
    // break make up the 3: with n bytes before, 2 + (limit - n - 3) + 1 fills up to the limit
    // exactly.
    bytes += "//" + QByteArray(missionSizeLimit - bytes.size() - 3, 'x') + '\n';
    QCOMPARE(bytes.size(), missionSizeLimit);
    QCOMPARE(readingNotation(readMission(bytes)), QStringLiteral("coop=m1"));
    // A space at the end means nothing in the text, so the size is the only reason left to reject
    // it.
    bytes += ' ';
    // The size reported is the real one, a byte over the limit, and the line is 0 since the fault
    // lies in no line.
    QCOMPARE(readingNotation(readMission(bytes)),
             QStringLiteral("rejected SizeLimit 0 %1").arg(missionSizeLimit + 1));
    compareWithIndependentReader(bytes);
}

// However the file is cut, it is rejected unless all of the mission block is
// there: no cut gives fewer chapters or a cut map name.
void MissionFileTest::cutAtEveryCharacter()
{
    // Just past the brace that closes the mission. After it comes no more than a line break, so
    // cuts from here on hold the whole block.
    const qsizetype end = harbor.lastIndexOf('}') + 1;
    const QString whole = readingNotation(readMission(harbor));
    // Starts with an empty file and, with <=, ends with the whole one. The sample is plain ASCII,
    // so each byte is a character.
    for (qsizetype cut = 0; cut <= harbor.size(); ++cut) {
        const MissionReading reading = readMission(harbor.left(cut));
        if (cut >= end) {
            QCOMPARE(readingNotation(reading), whole);
            continue;
        }
        const auto *rejected = std::get_if<MissionRejection>(&reading);
        QVERIFY2(rejected, qPrintable(QString::number(cut)));
        // Which of the two depends on the cut: at 0, or after the comment line, there is no
        // mission block yet; inside the block a brace or quote is left open. Any other rule would
        // mean that half a mission had been taken for a whole one and judged.
        QVERIFY2(rejected->rule == MissionRule::KeyValues
                         || rejected->rule == MissionRule::MissionBlock,
                 qPrintable(QString::number(cut)));
    }
}

void MissionFileTest::mapNames_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("launchable");
    QTest::newRow("plain") << "l4d_hospital01_apartment" << true;
    QTest::newRow("in a subfolder") << "campaign/hr_docks" << true;
    // Unlike the mission's Name, a map's name may have letters beyond A-Z.
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("caf\xc3\xa9") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a space") << "hr docks" << false;
    QTest::newRow("a tab") << "hr\tdocks" << false;
    QTest::newRow("a line break") << "hr\ndocks" << false;
    QTest::newRow("an escape") << "hr\x1b[31m" << false;
    // The literal is in two parts because a hex escape takes in every hex digit that follows: in
    // one piece, the d of "docks" would become part of \xa0.
    QTest::newRow("a no-break space") << QString::fromUtf8("hr\xc2\xa0"
                                                           "docks")
                                      << false;
    QTest::newRow("a quote") << "hr\"docks" << false;
    QTest::newRow("a semicolon") << "hr;quit" << false;
    // U+FFFD is what decoding leaves for a byte that is no UTF-8. The name's real bytes are lost
    // by then, so it could not name the map's file.
    QTest::newRow("a byte that was not UTF-8") << QStringLiteral("hr\uFFFD") << false;
}

void MissionFileTest::mapNames()
{
    QFETCH(QString, map);
    QFETCH(bool, launchable);
    QCOMPARE(isLaunchableMapName(map), launchable);
}

// The English text file around its tokens, which start on line 6.
static QString englishString(const QByteArray &tokens)
{
    return QString::fromUtf8("\"lang\"\n{\n\"Language\" \"English\"\n\"Tokens\"\n{\n" + tokens
                             + "}\n}\n");
}

static QByteArray englishText(const QByteArray &tokens)
{
    // UTF-16 LE with its mark; the rows for other encodings start from englishString and encode it
    // themselves.
    return withBom(englishString(tokens), QStringConverter::Utf16LE);
}

static const QByteArray harborTokens = "\"Harbor_Title\"\t\"The Harbor\"\n"
                                       "\"[english]Harbor_Title\"\t\"The Harbor\"\n"
                                       "\"HARBOR_DOCKS\"\t\"The Docks\"\n"
                                       "\"Harbor_Empty\"\t\"\"\n";

// Each row gives the head and the single chapter of a coop mode, then the titles expected of both.
// Without a usable text the mission falls back on its Name, here "Harbor", and the chapter on its
// map, here c1.
void MissionFileTest::titles_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("chapter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chapterTitle");

    const QByteArray name = "\"Name\" \"Harbor\"\n";
    // The case differs both ways: the title is asked for in small letters, and the docks are in
    // capitals in the text file.
    QTest::newRow("tokens found, letter case ignored")
            << name + "\"DisplayTitle\" \"#harbor_title\"\n"
            << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" \"#Harbor_Docks\" }\n")
            << "The Harbor"
            << "The Docks";
    // Without a # at its start the text is the title itself and is not looked up.
    QTest::newRow("texts as written") << name + "\"DisplayTitle\" \"Harbor Run\"\n"
                                      << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" "
                                                    "\"Docks\" }\n")
                                      << "Harbor Run"
                                      << "Docks";
    QTest::newRow("tokens not found") << name + "\"DisplayTitle\" \"#Harbor_Nowhere\"\n"
                                      << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" "
                                                    "\"#Nowhere\" }\n")
                                      << "Harbor"
                                      << "c1";
    // The token is found, but an empty title would show nothing, so it counts as not found.
    QTest::newRow("a token with an empty text")
            << name + "\"DisplayTitle\" \"#Harbor_Empty\"\n"
            << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" \"#Harbor_Empty\" }\n")
            << "Harbor"
            << "c1";
    // The note is in the file under just this name, so the row would give "The Harbor" if notes
    // were kept among the tokens.
    QTest::newRow("a translator's note is no token")
            << name + "\"DisplayTitle\" \"#[english]Harbor_Title\"\n"
            << QByteArray("\"1\" { \"Map\" \"c1\" }\n") << "Harbor"
            << "c1";
    QTest::newRow("none") << name << QByteArray("\"1\" { \"Map\" \"c1\" }\n") << "Harbor"
                          << "c1";
    QTest::newRow("empty") << name + "\"DisplayTitle\" \"\"\n"
                           << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" \"\" }\n")
                           << "Harbor"
                           << "c1";
    QTest::newRow("a lone #") << name + "\"DisplayTitle\" \"#\"\n"
                              << QByteArray("\"1\" { \"Map\" \"c1\" \"DisplayName\" \"#\" }\n")
                              << "Harbor"
                              << "c1";
    QTest::newRow("escapes in a title")
            << name + "\"DisplayTitle\" \"The \\\"Harbor\\\" \\\\ Run\"\n"
            << QByteArray("\"1\" { \"Map\" \"c1\" }\n") << "The \"Harbor\" \\ Run"
            << "c1";
}

void MissionFileTest::titles()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, chapter);
    QFETCH(QString, title);
    QFETCH(QString, chapterTitle);
    // The row's `chapter` hides the function of that name here, which is why the data writes its
    // chapter lines out in full.
    const QByteArray bytes = mission(modeBlock("coop", chapter), head);
    const MissionReading reading = readMission(bytes);
    QVERIFY(std::holds_alternative<Mission>(reading));
    const Mission &read = std::get<Mission>(reading);
    const TextTokens tokens = readTextTokens(englishText(harborTokens));
    // Checked first: with a text file that was not read, the rows that expect a fallback would
    // pass for the wrong reason.
    QCOMPARE(tokens.problem, TextTokensProblem::None);
    QCOMPARE(missionTitle(read, tokens), title);
    // The leading :: is needed because the local `chapterTitle`, the expected text, hides the
    // function.
    QCOMPARE(::chapterTitle(read.modes.first().chapters.first(), tokens), chapterTitle);
    compareWithIndependentReader(bytes);
}

// The line is 0 unless the key-value text has a fault. A file cut short still gives the tokens
// before the cut, whereas bytes that are not text give none.
void MissionFileTest::textTokens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextTokensProblem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("texts"); // "token=text", the token case-folded, sorted

    // Three texts for four tokens, as the translator's note is left out; the empty text is kept
    // and becomes "harbor_empty=".
    const QStringList harborTexts
            = {"harbor_docks=The Docks", "harbor_empty=", "harbor_title=The Harbor"};
    QTest::newRow("UTF-16 LE") << englishText(harborTokens) << TextTokensProblem::None << 0
                               << harborTexts;
    // The later of two texts wins, so "Docks (console)" would replace "The Docks" if its condition
    // were not heeded. Likewise "Le Quai" must go for not being English. The last text runs over a
    // line break, which stays in it.
    QTest::newRow("as the game writes it")
            << englishText("\t\t\"L4D360UI_Campaign_Harbor\"\t\t\"The Harbor\"\r\n"
                           "\t\t\"L4D360UI_Chapter_Docks\"\t\t\"The Docks\"\t[$WIN32]\r\n"
                           "\t\t\"L4D360UI_Chapter_Docks\"\t\t\"Docks (console)\"\t[$X360]\r\n"
                           "\t\t\"L4D360UI_Chapter_Pier\"\t\t\"Le Quai\" [$!ENGLISH]\r\n"
                           "\t\t\"L4D360UI_Chapter_Pier\"\t\t\"The Pier\"\r\n"
                           "\t\t\"L4D360UI_Multi\"\t\t\"First line\nSecond line\"\r\n")
            << TextTokensProblem::None << 0
            << QStringList({"l4d360ui_campaign_harbor=The Harbor",
                            "l4d360ui_chapter_docks=The Docks", "l4d360ui_chapter_pier=The Pier",
                            "l4d360ui_multi=First line\nSecond "
                            "line"});
    QTest::newRow("a second byte-order mark") << QByteArray("\xff\xfe") + englishText(harborTokens)
                                              << TextTokensProblem::None << 0 << harborTexts;
    // The later text counts here, unlike modes and chapters, of which the first does; the two
    // spellings are one token.
    QTest::newRow("a token twice: the later text")
            << englishText("\"A\" \"first\"\n\"a\" \"second\"\n") << TextTokensProblem::None << 0
            << QStringList("a=second");
    // The token's É or é and the signs in its text are kept; the last character needs a surrogate
    // pair in UTF-16, which is sound as long as both halves are there.
    QTest::newRow("letters beyond ASCII")
            << englishText("\"Caf\xc3\xa9\" \"\xe2\x82\xac \xf0\x9f\xa7\x9f\"\n")
            << TextTokensProblem::None << 0
            << QStringList(QString::fromUtf8("caf\xc3\xa9=\xe2\x82\xac \xf0\x9f\xa7\x9f"));
    const QString whole = englishString(harborTokens);
    QTest::newRow("cut in a text: the tokens before it")
            << withBom(whole.left(whole.indexOf(u"The Docks") + 3), QStringConverter::Utf16LE)
            << TextTokensProblem::KeyValues << 8 << QStringList("harbor_title=The Harbor");
    QTest::newRow("cut inside a UTF-16 unit") << englishText(harborTokens).chopped(3)
                                              << TextTokensProblem::KeyValues << 1 << harborTexts;
    // mid(2) takes off the mark and nothing else: the NUL in each unit then makes it no text, not
    // a guess at UTF-16.
    QTest::newRow("UTF-16 LE without a byte-order mark")
            << englishText(harborTokens).mid(2) << TextTokensProblem::NotText << 0 << QStringList();
    QTest::newRow("UTF-8") << englishString(harborTokens).toUtf8() << TextTokensProblem::None << 0
                           << harborTexts;
    QTest::newRow("UTF-8 with a byte-order mark")
            << "\xef\xbb\xbf" + englishString(harborTokens).toUtf8() << TextTokensProblem::None << 0
            << harborTexts;
    // Steam's language names that are no plain words, with their own scripts.
    const QByteArray eastern = "\"QV_Title\" \"\xe6\xb8\xaf\xe5\x8f\xa3\"\n"
                               "\"QV_Korean\" \"\xed\x95\xad\xea\xb5\xac\"\n"
                               "\"QV_Wide\" \"\xf0\xa0\x80\x80\"\n";
    // Listed sorted by token, as the test sorts what it read, and not in the order of the file
    // above.
    const QStringList easternTexts = {QString::fromUtf8("qv_korean=\xed\x95\xad\xea\xb5\xac"),
                                      QString::fromUtf8("qv_title=\xe6\xb8\xaf\xe5\x8f\xa3"),
                                      QString::fromUtf8("qv_wide=\xf0\xa0\x80\x80")};
    QTest::newRow("schinese and koreana in UTF-16 LE")
            << englishText(eastern) << TextTokensProblem::None << 0 << easternTexts;
    QTest::newRow("schinese and koreana in UTF-8")
            << englishString(eastern).toUtf8() << TextTokensProblem::None << 0 << easternTexts;
    QTest::newRow("russian in UTF-8")
            << englishString("\"QV_Title\" \"\xd0\x93\xd0\xb0\xd0\xb2\xd0\xb0\xd0\xbd\xd1\x8c\"\n")
                       .toUtf8()
            << TextTokensProblem::None << 0
            << QStringList(QString::fromUtf8(
                       "qv_title=\xd0\x93\xd0\xb0\xd0\xb2\xd0\xb0\xd0\xbd\xd1\x8c"));
    // What is not text throughout gives no title at all.
    QTest::newRow("Windows-1251 bytes, not UTF-8")
            << englishString("\"QV_Title\" \"").toUtf8() + "\xc3\xe0\xe2\xe0\xed\xfc\"\n}\n}\n"
            << TextTokensProblem::NotText << 0 << QStringList();
    // D0 is the first of two bytes. The quote and both blocks are open as well, but the check for
    // text comes first and gives no line.
    QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("\"lang\" { \"Tokens\" { \"QV_Title\" \"\xd0")
            << TextTokensProblem::NotText << 0 << QStringList();
    // The length is given because a literal taken as a C string would end at the NUL. 36 bytes
    // reach the quote after the b, so the NUL is among them.
    QTest::newRow("a NUL byte in UTF-8")
            << QByteArray("\"lang\" { \"Tokens\" { \"QV_Title\" \"a\0b\" } }", 36)
            << TextTokensProblem::NotText << 0 << QStringList();
    // "Docks" with a high surrogate alone after its "o".
    QTest::newRow("a lone surrogate in UTF-16 LE")
            << englishText(harborTokens)
                       .replace(QByteArray("D\0o\0c\0", 6),
                                QByteArray("D\0o\0\0\xd8"
                                           "c\0",
                                           8))
            << TextTokensProblem::NotText << 0 << QStringList();
    // Mission files are read in this encoding, text files are not, even though the key-value text
    // inside is sound.
    QTest::newRow("UTF-16 BE") << withBom(QString::fromUtf8("\"lang\" { \"Tokens\" { a b } }"),
                                          QStringConverter::Utf16BE)
                               << TextTokensProblem::NotText << 0 << QStringList();
    QTest::newRow("empty") << QByteArray() << TextTokensProblem::NotText << 0 << QStringList();
    QTest::newRow("no Tokens block") << withBom(
            QStringLiteral("\"lang\" { \"Language\" \"English\" }"), QStringConverter::Utf16LE)
                                     << TextTokensProblem::NoTokens << 0 << QStringList();
    // "Tokens" counts only inside "lang"; at the top level it is like no block at all.
    QTest::newRow("no lang block")
            << withBom(QStringLiteral("\"Tokens\" { \"a\" \"b\" }"), QStringConverter::Utf16LE)
            << TextTokensProblem::NoTokens << 0 << QStringList();
    // Spaces as many as the limit are added to a sound file, so that it must be over the limit and
    // has no other fault.
    QTest::newRow("over the size limit")
            << englishText(harborTokens) + QByteArray(textTokensSizeLimit, ' ')
            << TextTokensProblem::SizeLimit << 0 << QStringList();
}

void MissionFileTest::textTokens()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextTokensProblem, problem);
    QFETCH(int, line);
    QFETCH(QStringList, texts);
    const TextTokens tokens = readTextTokens(bytes);
    QCOMPARE(tokens.problem, problem);
    QCOMPARE(tokens.line, line);
    QStringList read;
    for (auto it = tokens.texts.cbegin(); it != tokens.texts.cend(); ++it)
        read << it.key() + u'=' + it.value();
    // Sorted here, so the comparison does not depend on the order in which the texts are stored.
    read.sort();
    QCOMPARE(read, texts);
    // True for files read as UTF-8, which here are those that count as text, are within the limit
    // and do not start with the mark of UTF-16 LE.
    QCOMPARE(tokens.utf8,
             problem != TextTokensProblem::NotText && problem != TextTokensProblem::SizeLimit
                     && !bytes.startsWith("\xff\xfe"));
    if (problem != TextTokensProblem::SizeLimit)
        compareWithIndependentReader(bytes);
    // The texts are compared only where the whole file was read: a fault leaves vdf-parser without
    // a tree to take them from.
    if (problem == TextTokensProblem::None)
        compareTextsWithIndependentReader(bytes, texts);

    // Bytes one off the alignment of UTF-16, which cannot be read in place,
    // read the same.
    const QByteArray shifted = ' ' + bytes;
    // fromRawData copies nothing, so this points into `shifted`, which must outlive it. The space
    // before the bytes moves them from the even address of the allocation to an odd one.
    const QByteArray offAlignment = QByteArray::fromRawData(shifted.constData() + 1, bytes.size());
    // Makes sure that the case under test has really come about; on an even address the readings
    // below would agree without showing anything.
    QVERIFY(quintptr(offAlignment.constData()) % 2 == 1);
    const TextTokens copied = readTextTokens(offAlignment);
    QCOMPARE(copied.problem, tokens.problem);
    QCOMPARE(copied.line, tokens.line);
    QCOMPARE(copied.texts, tokens.texts);
}

// Each row is a search path and the folder it means, relative to the game folder and with /
// between its parts. A null text stands for a path that gives no folder.
void MissionFileTest::searchPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder"); // null: none

    QTest::newRow("a folder of the game folder") << "left4dead_dlc3"
                                                 << "left4dead_dlc3";
    // |gameinfo_path| stands for left4dead, the folder of gameinfo.txt, and the dot after it adds
    // nothing.
    QTest::newRow("gameinfo.txt's folder") << "|gameinfo_path|."
                                           << "left4dead";
    QTest::newRow("gameinfo.txt's folder, letter case ignored") << "|GameInfo_Path|"
                                                                << "left4dead";
    QTest::newRow("below gameinfo.txt's folder") << "|gameinfo_path|custom"
                                                 << "left4dead/custom";
    // left4dead is left again by the .. and the sibling entered, which stays below the game folder
    // and so is allowed.
    QTest::newRow("beside gameinfo.txt's folder") << "|gameinfo_path|..\\left4dead_dlc3"
                                                  << "left4dead_dlc3";
    // Dots and empty parts fall away, and .. takes back the c before it: a, b, c, then a, b, then
    // a, b, d.
    QTest::newRow("dots and doubled separators") << "./a//b/./c/../d/"
                                                 << "a/b/d";
    QTest::newRow("backslashes") << "update\\sub"
                                 << "update/sub";
    QTest::newRow("climbing out") << "..\\..\\Windows" << QString();
    // The first .. leads from left4dead to the game folder, the second out of it; the row after
    // this stops at one and is refused too, as it names no folder below.
    QTest::newRow("climbing out of gameinfo.txt's folder") << "|gameinfo_path|../.." << QString();
    QTest::newRow("the game folder itself") << "|gameinfo_path|.." << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("absolute") << "/etc" << QString();
    QTest::newRow("rooted with a backslash") << "\\Windows" << QString();
    QTest::newRow("a network path") << "\\\\host\\share" << QString();
    QTest::newRow("a drive letter") << "C:\\Games\\left4dead" << QString();
    // A colon is enough to refuse a path, with or without a separator after it; the stream name in
    // the next row falls under the same rule.
    QTest::newRow("a drive letter without a separator") << "C:left4dead" << QString();
    QTest::newRow("a stream name") << "left4dead:stream" << QString();
    QTest::newRow("a control character") << "left4dead\n_dlc3" << QString();
    QTest::newRow("another |...| folder") << "|all_source_engine_paths|hl2" << QString();
    QTest::newRow("a pack") << "hl2/hl2_pak.vpk" << QString();
    QTest::newRow("a wildcard") << "left4dead/custom/*" << QString();
}

void MissionFileTest::searchPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    const std::optional<QString> found = contentFolderOfSearchPath(path);
    // The rows have to use QString() for none: an empty literal is not null and would ask for a
    // folder with an empty name.
    QCOMPARE(found.has_value(), !folder.isNull());
    // Guarded, as reading an empty optional is undefined; where none is expected the line above
    // has said all there is.
    if (found)
        QCOMPARE(*found, folder);
}

// gameinfo.txt's head and tail as the game ships them, around search paths.
static QByteArray gameInfo(const QByteArray &searchPaths)
{
    // The search paths lie in SearchPaths inside FileSystem inside GameInfo. The keys are unquoted
    // and a value and a block stand before them, so the reader has to find its way past those.
    return "\"GameInfo\"\n{\n\tgame\t\"Left 4 Dead\"\t// Window title\n\ttype multiplayer_only\n"
           "\thidden_maps\n\t{\n\t\t\"test_speakers\"\t\t1\n\t}\n\tFileSystem\n\t{\n"
           "\t\tSteamAppId\t\t\t\t500\n\t\tToolsAppId\t\t\t\t211\n\t\tSearchPaths\n\t\t{\n"
            + searchPaths + "\t\t}\n\t}\n}\n";
}

// The folders are expected in the order of the file, each one once, with left4dead added at the
// end when the file does not list it. A file that cannot be used gives left4dead alone.
void MissionFileTest::contentFolders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("folders");

    const QStringList alone("left4dead");
    QTest::newRow("as the game has it")
            << gameInfo("\t\t\tGame\t\t\t\tleft4dead_dlc3\n\t\t\tGame\t\t\t\t|gameinfo_path|.\n"
                        "\t\t\tGame\t\t\t\thl2\n")
            << QStringList({"left4dead_dlc3", "left4dead", "hl2"});
    // Of the types joined by + one must be "game" as a whole word: game+mod and GAME count, while
    // MOD+Mod_Write, gamebin and platform do not. left4dead is added last, since no path that
    // counts names it.
    QTest::newRow("types joined by +, letter case ignored")
            << gameInfo("game+mod update\nMOD+Mod_Write mods\nGAME left4dead_dlc3\n"
                        "gamebin left4dead/bin\nplatform platform\n")
            << QStringList({"update", "left4dead_dlc3", "left4dead"});
    QTest::newRow("quoted, with a UTF-8 byte-order mark")
            << "\xef\xbb\xbf" + gameInfo("\"Game\" \"left4dead_dlc3\"\n\"Game\" \"left4dead\"\n")
            << QStringList({"left4dead_dlc3", "left4dead"});
    // The first spelling is kept, and |gameinfo_path|. is the same folder as Left4Dead after it.
    QTest::newRow("a folder once, letter case ignored")
            << gameInfo("Game left4dead_dlc3\nGame LEFT4DEAD_DLC3\nGame |gameinfo_path|.\n"
                        "Game Left4Dead\n")
            << QStringList({"left4dead_dlc3", "left4dead"});
    QTest::newRow("left4dead last when not listed")
            << gameInfo("Game left4dead_dlc3\n") << QStringList({"left4dead_dlc3", "left4dead"});
    // A path that is refused is passed over by itself; the good one among them still counts.
    QTest::newRow("paths outside the game folder ignored")
            << gameInfo("Game ..\\..\\Windows\nGame C:\\Games\nGame /etc\nGame left4dead_dlc3\n"
                        "Game |gameinfo_path|../../x\n")
            << QStringList({"left4dead_dlc3", "left4dead"});
    QTest::newRow("conditions") << gameInfo("Game left4dead_x360 [$X360]\nGame left4dead_pc "
                                            "[$WIN32]\nGame left4dead\n")
                                << QStringList({"left4dead_pc", "left4dead"});
    QTest::newRow("no search paths")
            << QByteArray("\"GameInfo\" { game \"Left 4 Dead\" }") << alone;
    // The block is found by its place and not by its name alone, so this one is not used.
    QTest::newRow("SearchPaths not in FileSystem")
            << QByteArray("GameInfo { SearchPaths { Game left4dead_dlc3 } }") << alone;
    QTest::newRow("missing or unreadable") << QByteArray() << alone;
    // The last 5 characters hold the closing braces of FileSystem and GameInfo. SearchPaths itself
    // is complete, yet left4dead_dlc3 is not taken: a file with a fault is not used in part.
    QTest::newRow("cut") << gameInfo("Game left4dead_dlc3\n").chopped(5) << alone;
    // Only line breaks are added, so the size is the one reason not to use the file.
    QTest::newRow("over the size limit")
            << gameInfo("Game left4dead_dlc3\n") + QByteArray(gameInfoSizeLimit, '\n') << alone;
    // Four bytes starting with a NUL, so the length has to be given; as a C string the literal
    // would be empty and repeat an earlier row.
    QTest::newRow("not text") << QByteArray("\x00\x01\xff\xfe", 4) << alone;
}

void MissionFileTest::contentFolders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, folders);
    // The :: names the free function; without it the call would mean this test function itself.
    QCOMPARE(::contentFolders(bytes), folders);
}

// The moc file is included after the class because it holds the meta-object code for a Q_OBJECT
// class defined in a .cpp file, which has to see the definition.
QUORVANE_CORE_TEST_MAIN(MissionFileTest)
#include "tst_missionfile.moc"
