#include "catalogue/launcherformat.h"

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// One line per reading, every field bracketed so that spaces show.
static QString summary(const LauncherReading &reading)
{
    if (const auto *rejected = std::get_if<LauncherRejection>(&reading)) {
        static const char *const rules[] = {"name", "mode", "map"};
        return QStringLiteral("rejected %1 at line %2%3")
                .arg(QLatin1String(rules[int(rejected->rule)]))
                .arg(rejected->line.number)
                .arg(rejected->line.pastEnd ? QStringLiteral("+") : QString());
    }
    const auto &campaign = std::get<LauncherCampaign>(reading);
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

static const QString harborHead
        = QStringLiteral("Versus [Harbor Run|Tidewater Mappers|the web address|harbor_run.jpg]");
static const QString docks = QStringLiteral(" [Chapter 1: The Docks=hr_docks]");
static const QString lighthouse = QStringLiteral(" [Chapter 2: The Lighthouse=hr_lighthouse]");

// The first `count` lines of the example, with line `number` (from 1) set to `text`.
static QStringList harbor(int count, int number = 0, const QString &text = QString())
{
    QStringList lines = harborRun.mid(0, count);
    if (number > 0)
        lines[number - 1] = text;
    return lines;
}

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
    void longLines_data();
    void longLines();
    void carriageReturnAtAChunkEdge_data();
    void carriageReturnAtAChunkEdge();
    void manyMaps();
    void modeRowTexts();
};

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
        QTest::addRow("mode \"%s\"", qPrintable(mode))
                << QStringList({"A", mode, "", "", "", "", "m"}) << "rejected mode at line 2";
    }
}

void LauncherFormatTest::lines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QCOMPARE(summary(parseLauncherText(fileText(lines))), expected);
}

void LauncherFormatTest::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString lf = fileText(harbor(9));
    const QString expected = harborHead + docks + lighthouse + " end 11+";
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

static QByteArray encoded(QStringConverter::Encoding encoding, const QString &text,
                          QStringConverter::Flags flags = QStringConverter::Flag::WriteBom)
{
    QStringEncoder encoder(encoding, flags);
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
        const QString name = QString::fromLocal8Bit(bytes.left(bytes.indexOf('\n'))).remove(u'\r');
        QTest::addRow("no mark, %s", bytes.left(4).toHex().constData())
                << bytes << QStringLiteral("Versus [%1|||] [=m] end 9+").arg(name);
    }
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
    // A single 16 MiB line follows the lines that decide.
    QByteArray bytes = head + QByteArray(16 << 20, 'x');
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(summary(readLauncher(buffer)), expected);
    QCOMPARE_LT(buffer.pos(), 1 << 20);
}

void LauncherFormatTest::longLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("lineEnd");
    // Lengths around the reader's chunks of 2^16 characters, and a long line.
    for (const int length : {(1 << 16) - 2, (1 << 16) - 1, 1 << 16, (1 << 16) + 1, (3 << 20) + 7}) {
        for (const char *lineEnd : {"\n", "\r\n"}) {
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
    for (const int position : {(1 << 16) - 1, 1 << 16, (1 << 16) + 1})
        QTest::addRow("%d", position) << position;
}

void LauncherFormatTest::carriageReturnAtAChunkEdge()
{
    QFETCH(int, position);
    const QString name = QString(position, u'n') + QStringLiteral("tail");
    QByteArray bytes
            = (QString(position, u'n') + QStringLiteral("\rtail\nversus\n\n\n\n\nm")).toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const LauncherReading reading = readLauncher(buffer);
    QVERIFY(std::holds_alternative<LauncherCampaign>(reading));
    QCOMPARE(std::get<LauncherCampaign>(reading).name, name);
}

void LauncherFormatTest::manyMaps()
{
    const int count = 100000;
    QString text = QStringLiteral("Long\nsurvival\nc\nu\np\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Title %1\nmap_%1\n").arg(i);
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
    for (CampaignMode mode :
         {CampaignMode::Cooperative, CampaignMode::Versus, CampaignMode::Survival})
        QCOMPARE(modeOfRowText(modeRowText(mode)), std::optional<CampaignMode>(mode));
    for (const char *text : {"versus", "VERSUS", " Versus", "Versus ", "", "Survivals"})
        QCOMPARE(modeOfRowText(QString::fromLatin1(text)), std::nullopt);
}

QTEST_GUILESS_MAIN(LauncherFormatTest)
#include "tst_launcherformat.moc"
