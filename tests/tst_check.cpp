// SPDX-License-Identifier: MIT
#include "tst_check.h"

#include "coresupport.h"
#include "missionsupport.h"
#include "vpkpack.h"
#include "vtfwriter.h"

#include "checkcommand.h"
#include "checkreport.h"
#include "gamecheck.h"

#include "game/gamefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

// Checks what quorvane-check says about launcher files, packs, mission files, game folders and
// downloads, comparing its text line by line. The tests enter at three depths: checkLauncherEntry
// for the report of one file, runCheck with its output caught in strings, and the built program as
// a child process for streams and exit status. Most build a temporary game folder first and, where
// relative paths or the search for the game matter, make it the working folder before running the
// command. The expected texts are exact, so changing a message means changing the rows here.
const QString harborRun = QStringLiteral("Harbor Run\nVERSUS\nTidewater Mappers\n"
                                         "https://example.org/harbor\nharbor_run.jpg\n");

// Gives the whole expected report for a file made by withPicture: a refused picture costs only a
// warning, and the campaign is still accepted with its one map. The reason is the text after the
// last colon.
QStringList refused(const QString &picture, const QString &reason)
{
    return QStringList({accepted, oneMapRow,
                        "  warning: line 5 picture \"" + picture
                                + "\" is refused by the launcher: " + reason});
}

QByteArray withPicture(const QByteArray &picture)
{
    return "A\ncooperative\nc\nw\n" + picture + "\nT\nm\n";
}

// An encoder writes the byte-order mark only at its first use, so each call makes its own. What it
// returns is converted to bytes by the return type, while the encoder still exists.
static QByteArray utf16WithBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// This line and the next are the full report of a faultless file with campaign "A", mode
// cooperative and map "m". Rows that differ in any of these spell out their own lines.
const QString accepted = QStringLiteral("t.launcher: accepted under Cooperative");
const QString oneMapRow = QStringLiteral("  campaign row \"A\", map \"m\"");

// The report of `bytes` as a launcher file named t.launcher in a maps folder
// that also holds `pictures` (empty files, subfolders made as needed).
static CheckReport reportOf(const QByteArray &bytes, const QStringList &pictures = {})
{
    // The folder lives only as long as this call. The report is returned as finished text, and
    // nothing in it needs the files any more.
    const GameFolder game;
    // The pictures have to be on the disk before the check, which looks for them. Empty files will
    // do, because a launcher file's picture is looked up but not decoded.
    for (const QString &picture : pictures)
        game.writeMapsFile(picture, QByteArray());
    const QString path = game.writeMapsFile(QStringLiteral("t.launcher"), bytes);
    // The second argument is the name the report shows. With the plain file name, the expected
    // lines stay free of the temporary folder's path.
    return checkLauncherEntry(QFileInfo(path), QStringLiteral("t.launcher"));
}

// Runs the command inside the test process. A QTextStream on a string appends to it directly, so
// both texts are complete when runCheck returns, without a flush.
CommandRun runCommand(const QStringList &arguments)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = runCheck(arguments, out, err);
    return run;
}

void CheckTest::report_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<CheckVerdict>("verdict");
    QTest::addColumn<QStringList>("lines");

    // Ends with a line end so that a row can append its next line directly. The text appended must
    // not end with one, or split() would add an empty last line to the expectation.
    const QString versusRows
            = QStringLiteral("t.launcher: accepted under Versus\n"
                             "  campaign row \"Harbor Run\"\n"
                             "    map row \"Chapter 1: The Docks\", map \"hr_docks\"\n");
    QTest::newRow("the title left over after the map list")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\nChapter 2: The Lighthouse\nhr_lighthouse\n"
                  "Chapter 3: The Bridge\n\nhr_bridge\n")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows
                + "    map row \"Chapter 2: The Lighthouse\", map \"hr_lighthouse\"\n"
                  "  warning: line 10 \"Chapter 3: The Bridge\" is a map title without a map name, "
                  "so the launcher ignores it and every later line")
                       .split(u'\n');
    QTest::newRow("the file ending with the map list")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\nChapter 2: The Lighthouse\nhr_lighthouse")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows + "    map row \"Chapter 2: The Lighthouse\", map \"hr_lighthouse\"")
                       .split(u'\n');
    QTest::newRow("an empty line after the map list")
            << (harborRun + "Chapter 1: The Docks\nhr_docks\n\n").toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << QStringList({"t.launcher: accepted under Versus",
                            "  campaign row \"Harbor Run\", map \"hr_docks\""});
    QTest::newRow("an empty line that shifts the pairs")
            << (harborRun
                + "Chapter 1: The Docks\nhr_docks\n\nChapter 2: The Lighthouse\nhr_lighthouse\n")
                       .toUtf8()
            << QStringList("harbor_run.jpg") << CheckVerdict::Accepted
            << (versusRows
                + "    map row \"\", map \"Chapter 2: The Lighthouse\"\n"
                  "  warning: line 9 map name \"Chapter 2: The Lighthouse\" holds a space or a "
                  "colon, like a title; an empty line may have shifted the pairs\n"
                  "  warning: line 10 \"hr_lighthouse\" is a map title without a map name, so the "
                  "launcher ignores it and every later line")
                       .split(u'\n');
    // A carriage return left on a line would spoil the mode and show up in the names. The title
    // "The Quarry" is missing from the report because a single map is told by its name alone.
    QTest::newRow("one map, CR LF, no last line end")
            << QByteArray("A\r\ncooperative\r\n\r\n\r\n\r\nThe Quarry\r\nm") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    QTest::newRow("a map name with a space")
            << QByteArray("A\nSurvival\n\n\n\nT\nsome map\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList(
                       {"t.launcher: accepted under Survival",
                        "  campaign row \"A\", map \"some map\"",
                        "  warning: line 7 map name \"some map\" holds a space or a colon, like "
                        "a title; an empty line may have shifted the pairs"});
    // Launching goes by row names, so a campaign or map title equal to a mode name is warned about
    // with the line it stands on: 1 for the campaign, 6 for the first map title.
    QTest::newRow("rows named like mode rows")
            << QByteArray("Versus\nversus\n\n\n\nSurvival\nm1\nT\nm2\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList({"t.launcher: accepted under Versus", "  campaign row \"Versus\"",
                            "    map row \"Survival\", map \"m1\"", "    map row \"T\", map \"m2\"",
                            "  warning: line 1 \"Versus\" is the name of a mode row; the launcher "
                            "takes this row for one and launches nothing from it",
                            "  warning: line 6 \"Survival\" is the name of a mode row; the "
                            "launcher takes this row for one and launches nothing from it"});
    // The raw escape byte and tab would act on the terminal the report is printed to. They are
    // expected as visible text, while ordinary characters beside them stay as they are.
    QTest::newRow("control characters shown escaped")
            << QByteArray("Red\x1b[31m\tName\ncooperative\n\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted
            << QStringList({accepted, "  campaign row \"Red\\x1b[31m\\tName\", map \"m\""});

    // Only the one reason is given here; that the name, mode and map are absent too is not added.
    QTest::newRow("an empty file") << QByteArray() << QStringList() << CheckVerdict::Rejected
                                   << QStringList("t.launcher: rejected: the file is empty");
    QTest::newRow("no campaign name")
            << QByteArray("\nversus\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 1 is empty, so the campaign has no name");
    QTest::newRow("no mode line")
            << QByteArray("A\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: the file ends before line 2, so it has no mode");
    QTest::newRow("an abbreviated mode")
            << QByteArray("A\ncoop\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 2 \"coop\" is not one of cooperative, "
                           "versus, survival");
    // Two lines for one slip: the reason quotes the line with its spaces, and the warning names
    // the mode it would be without them.
    QTest::newRow("spaces around the mode")
            << QByteArray("A\n versus \n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \" versus \" is not one of cooperative, "
                            "versus, survival",
                            "  warning: line 2 has spaces around \"versus\"; the launcher trims "
                            "nothing"});
    QTest::newRow("a tab before the mode")
            << QByteArray("A\n\tSurvival\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \"\\tSurvival\" is not one of "
                            "cooperative, versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            "  warning: line 2 has spaces around \"Survival\"; the launcher trims "
                            "nothing"});
    // Without its space "versis" would still be no mode, so the hint about spaces is not given; it
    // appears only where trimming would help.
    QTest::newRow("a misspelled mode with spaces")
            << QByteArray("A\n versis\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \" versis\" is not one of cooperative, "
                            "versus, survival",
                            "  also: the file ends before line 7, so it has no map"});
    QTest::newRow("line 7 empty")
            << QByteArray("A\nversus\n\n\n\nT\n\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: line 7 is empty, so the file has no map");
    QTest::newRow("the file ending after line 6")
            << QByteArray("A\nversus\n\n\n\nT\n") << QStringList() << CheckVerdict::Rejected
            << QStringList("t.launcher: rejected: the file ends before line 7, so it has no map");

    QTest::newRow("a picture in a subfolder")
            << withPicture("pictures/a.png") << QStringList("pictures/a.png")
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    // Another picture is in the folder, so the warning is about this very name and not about a
    // folder without pictures.
    QTest::newRow("a missing picture")
            << withPicture("a.png") << QStringList("b.png") << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow,
                            "  warning: line 5 picture \"a.png\" is missing from the maps folder"});
    // Backslashes separate folders on every system the test runs on, so the path is seen to climb
    // out even where a backslash could be part of a file name.
    QTest::newRow("a picture out of the maps folder")
            << withPicture("..\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("..\\a.png", "it climbs out with \"..\"");
    // The C++ literal doubles each backslash; the file holds two before "host" and one before each
    // later part. The reason is the network share, not the more general absolute path.
    QTest::newRow("a picture on a network share")
            << withPicture("\\\\host\\share\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("\\\\host\\share\\a.png", "it names a network share");
    QTest::newRow("a picture on a drive")
            << withPicture("C:\\a.png") << QStringList() << CheckVerdict::Accepted
            << refused("C:\\a.png", "it names a drive");
    QTest::newRow("an absolute picture")
            << withPicture("/tmp/a.png") << QStringList() << CheckVerdict::Accepted
            << refused("/tmp/a.png", "it is an absolute path");
    // Two letters before the colon make no drive, so this row gets the general reason, while "C:"
    // in the row before gets its own.
    QTest::newRow("a colon in the picture")
            << withPicture("ab:c.png") << QStringList() << CheckVerdict::Accepted
            << refused("ab:c.png", "it holds a colon");
    // Writing pictures/a.png creates the folder "pictures". The name therefore exists, and the
    // report has to say that it is no regular file rather than that it is missing.
    QTest::newRow("a folder as the picture")
            << withPicture("pictures") << QStringList("pictures/a.png") << CheckVerdict::Accepted
            << refused("pictures", "it is not a regular file inside the maps folder");

    // The %1 takes the number of the line with the non-ASCII text, which each row fills in with
    // arg().
    const QString utf8Warning = QStringLiteral(
            "  warning: line %1 holds non-ASCII text in UTF-8 without a byte-order mark; Windows "
            "reads such a file in its ANSI code page, so save it with a byte-order mark");
    QTest::newRow("UTF-8 without a byte-order mark")
            << QByteArray("A\ncooperative\nJos\xc3\xa9\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow, utf8Warning.arg(3)});
    // The mark stands in a literal of its own because a hexadecimal escape takes in every hex
    // digit after it: written together, the "A" would become part of the last escape.
    QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xef\xbb\xbf"
                          "A\ncooperative\nJos\xc3\xa9\n\n\nT\nm\n")
            << QStringList() << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    QTest::newRow("UTF-16 with a byte-order mark")
            << utf16WithBom(QStringLiteral("Caf\u00e9\ncooperative\n\n\n\nT\nm\n")) << QStringList()
            << CheckVerdict::Accepted
            << QStringList({accepted, QStringLiteral("  campaign row \"Caf\u00e9\", map \"m\"")});
    // The byte 0xE9 would begin a three-byte character in UTF-8, but a line end follows. The text
    // is thus not valid UTF-8 and the warning, which is about UTF-8, must not appear.
    QTest::newRow("8-bit text that is not UTF-8")
            << QByteArray("A\ncooperative\nJos\xe9\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Accepted << QStringList({accepted, oneMapRow});
    // A two-byte character split between the scan's 64 KiB reads.
    const QByteArray head = "A\ncooperative\n";
    // The head is 14 bytes and the filler 65521, so the first byte of the character has offset
    // 65535, the last of a 64 KiB block, and the second has 65536. A scan that forgets the
    // unfinished character between reads would take the text for something other than UTF-8.
    QTest::newRow("UTF-8 across reads")
            << head + QByteArray(65535 - head.size(), 'a') + "\xc3\xa9\n\n\nT\nm\n"
            << QStringList() << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow, utf8Warning.arg(3)});
    QTest::newRow("non-ASCII after a long line")
            << head + QByteArray(70000, 'a') + "\nw\xc3\xa9\n\nT\nm\n"
            << QStringList() << CheckVerdict::Accepted
            << QStringList({accepted, oneMapRow, utf8Warning.arg(4)});
    QTest::newRow("non-ASCII in a rejected file")
            << QByteArray("\xc3\xa9\ncoop\n") << QStringList() << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 2 \"coop\" is not one of cooperative, "
                            "versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            utf8Warning.arg(1)});
    // Every rule a file breaks, and the slips in the lines that follow.
    QTest::newRow("every rule broken")
            << QByteArray("\nCoop \nc\nw\nmissing.png\n\n\nT\nm\n") << QStringList()
            << CheckVerdict::Rejected
            << QStringList({"t.launcher: rejected: line 1 is empty, so the campaign has no name",
                            "  also: line 2 \"Coop \" is not one of cooperative, versus, survival",
                            "  also: line 7 is empty, so the file has no map",
                            "  warning: line 5 picture \"missing.png\" is missing from the maps "
                            "folder"});
    QTest::newRow("no name, a mode with spaces, maps")
            << QByteArray("\n versus\n\n\n\nT\nm\n") << QStringList() << CheckVerdict::Rejected
            << QStringList(
                       {"t.launcher: rejected: line 1 is empty, so the campaign has no name",
                        "  also: line 2 \" versus\" is not one of cooperative, versus, survival",
                        "  warning: line 2 has spaces around \"versus\"; the launcher trims "
                        "nothing"});
}

void CheckTest::report()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, pictures);
    QFETCH(CheckVerdict, verdict);
    QFETCH(QStringList, lines);

    const CheckReport report = reportOf(file, pictures);
    // The lines come first because QCOMPARE stops at the first difference: a failure then shows
    // the text that went wrong and not merely the verdict.
    QCOMPARE(report.lines, lines);
    QCOMPARE(report.verdict, verdict);
}

void CheckTest::missingFileIsSkipped()
{
    const QTemporaryDir dir;
    // The name to show differs from the file's own here, which proves that the report uses the one
    // it is given.
    const CheckReport report = checkLauncherEntry(
            QFileInfo(dir.filePath(QStringLiteral("gone.launcher"))), QStringLiteral("gone"));
    QCOMPARE(report.verdict, CheckVerdict::Skipped);
    QCOMPARE(report.lines, QStringList("gone: skipped: no such file"));
}

void CheckTest::tooLargeIsRejectedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("8 MiB and a byte") << qint64((8 << 20) + 1);
    // The cast comes before the shift, since 4 << 30 does not fit an int. The size is 2 to the
    // power of 32, which a 32-bit size would cut to 0 and let through as small.
    QTest::newRow("4 GiB") << (qint64(4) << 30);
}

void CheckTest::tooLargeIsRejectedUnread()
{
    QFETCH(qint64, size);
    const GameFolder game;
    // Sparse, after a valid campaign: its size alone rejects it.
    QFile file(game.writeMapsFile(QStringLiteral("t.launcher"), withPicture("")));
    // The first row is 8388609 bytes, one more than the limit told in the message; a file of
    // exactly 8388608 would not be over it.
    QVERIFY(file.resize(size));
    // The QFileInfo is made after the resize, so it cannot hold the size from before.
    const CheckReport report = checkLauncherEntry(QFileInfo(file), QStringLiteral("t.launcher"));
    QCOMPARE(report.verdict, CheckVerdict::Rejected);
    QCOMPARE(report.lines,
             QStringList(QStringLiteral("t.launcher: rejected: too large, %1 bytes; the launcher "
                                        "leaves out files over 8388608 bytes (8 MiB) unread")
                                 .arg(size)));
}

void CheckTest::folderWithoutLauncherFiles()
{
    const GameFolder game;
    // The content is that of a valid campaign, so it is the name alone that keeps the file from
    // being found.
    game.writeMapsFile(QStringLiteral("notes.txt"), withPicture(""));
    const CommandRun run = runCommand({game.mapsPath()});
    QCOMPARE(run.out,
             QDir::toNativeSeparators(game.mapsPath())
                     + QStringLiteral(": no launcher files found\n"));
    // Finding nothing to check is no success, but it is no usage error either, so the status is 1
    // and the message goes to the output.
    QCOMPARE(run.status, 1);
}

// Builds the result of a search by hand, so no Steam installation is needed. The steps tell one
// story: no game in the Steam folder, a list that names one library, and the game found in that
// library.
GameSearch windowsStyleSearch()
{
    GameSearch search;
    // The trailing values are the number of libraries in the list, told as "lists 1 library", and
    // whether the library's apps include the game, told in brackets. The library's non-ASCII name
    // has to come through unchanged.
    search.steps = {
            {GamePlace::SteamRoot, QStringLiteral("C:/Program Files/Steam"), GameFinding::NoGame},
            {GamePlace::LibraryList,
             QStringLiteral("C:/Program Files/Steam/steamapps/libraryfolders.vdf"),
             GameFinding::ListRead, 1},
            {GamePlace::Library, QStringLiteral("D:/Spiele/Große Bibliothek"), GameFinding::Found,
             0, true}};
    search.gameFolder = QStringLiteral("D:/Spiele/Große Bibliothek/steamapps/common/left 4 dead");
    return search;
}

// Where the game was looked for, with the paths as the system writes them; on
// Windows the search's own paths hold forward slashes, as Qt's do.
void CheckTest::gameLinesWithNativeSeparators()
{
    const GameSearch search = windowsStyleSearch();
    const QStringList lines = gameSearchLines(search, [](const QString &) { return QString(); });
    // The game folder is made absolute before it is shown, unlike the paths of the steps. Where
    // "D:/" is no drive the path counts as relative and gains the working folder in front, so the
    // expectation is built in the same way.
    const auto native = [](const QString &path) {
        return u'"' + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + u'"';
    };
    // Only the first four lines belong to the search, and what may follow them is not compared.
    QCOMPARE(lines.mid(0, 4),
             QStringList({"Steam folder \"" + QDir::toNativeSeparators(search.steps[0].path)
                                  + "\": no steamapps/common/left 4 dead",
                          "  library list \"" + QDir::toNativeSeparators(search.steps[1].path)
                                  + "\": lists 1 library",
                          "  library \"" + QDir::toNativeSeparators(search.steps[2].path)
                                  + "\" (its apps list Left 4 Dead): holds steamapps/common/left "
                                    "4 dead",
                          "game folder: " + native(*search.gameFolder)}));
}

void CheckTest::packsMissionsAndGameFolders_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" the game folder
    QTest::addColumn<QStringList>("lines"); // "@" the game folder's absolute path
    QTest::addColumn<int>("status");

    // A path in the file system as quorvane-check writes it.
    const auto path
            = [](const char *text) { return QDir::toNativeSeparators(QString::fromUtf8(text)); };
    // Written with native separators because it serves both as the argument and as the name
    // expected at the start of the report.
    const QString ferry = path("left4dead/addons/ferry.vpk");
    // Cooperative has two maps and so a row for each; the second has no title and shows its map
    // name instead. Versus has one, which moves into the campaign row. The missing map file brings
    // a warning, not a rejection.
    const QStringList ferryLines
            = {"  missions/ferry.txt: accepted under Cooperative, Versus",
               "    Cooperative: campaign row \"Ferry Crossing\"",
               "      map row \"The Landing\", map \"fc_landing\"",
               "      map row \"fc_dock\", map \"fc_dock\"",
               "    Versus: campaign row \"Ferry Crossing\", map \"fc_vs\"",
               "    warning: line 11 map \"fc_dock\": maps/fc_dock.bsp is not in the pack, so the "
               "game cannot load it"};
    // Warnings do not count against a file: the pack is accepted and the status is 0.
    QTest::newRow("an add-on") << QStringList(ferry)
                               << QStringList({ferry + ": accepted: VPK version 1, 1 mission file"})
                    + ferryLines + QStringList("1 file: 1 accepted, 0 rejected, 0 skipped")
                               << 0;
    // Survival is the only mode, so mode and campaign share a line. The game folder row below
    // needs the same lines two spaces deeper and indents a copy, since replaceInStrings changes
    // the list it is called on.
    const QStringList ownLines = {
            "  Survival: campaign row \"My Own\", map \"ow_one\"",
            "  warning: line 3 Name \"My Own\" is not letters and digits only (A-Z, a-z, 0-9), "
            "as the game's matchmaking wants",
            "  warning: line 4 Version \"1.2\" is not digits only, as the game's matchmaking wants",
            "  note: DisplayTitle \"#QV_Own\" is looked up in the game's English texts; not found "
            "there, the campaign shows its Name"};
    QTest::newRow("a mission file")
            << QStringList("left4dead/missions/own.txt")
            << QStringList(path("left4dead/missions/own.txt") + ": accepted under Survival")
                    + ownLines + QStringList("1 file: 1 accepted, 0 rejected, 0 skipped")
            << 0;
    // A skipped file makes the status 1, as a rejected one does, although none was rejected.
    QTest::newRow("a pack and a mission file that are missing")
            << QStringList({"gone.vpk", "GONE.TXT"})
            << QStringList({"gone.vpk: skipped: no such file", "GONE.TXT: skipped: no such file",
                            "2 files: 0 accepted, 0 rejected, 2 skipped"})
            << 1;
    // The lines follow the order of the check: maps folder, content folders, texts, game pack,
    // missions folder, add-ons. The four files counted are bad.launcher, own.txt, ferry.vpk and
    // junk.vpk; the missing game pack is told but not counted. Two rejections make the status 1.
    QTest::newRow("a game folder")
            << QStringList("@")
            << QStringList({"game folder \"@\": checking its maps folder \""
                                    + path("@/left4dead/maps") + "\"",
                            path("@/left4dead/maps/bad.launcher")
                                    + ": rejected: line 2 \"coop\" is not one of cooperative, "
                                      "versus, survival",
                            "  also: the file ends before line 7, so it has no map",
                            "content folders: \"left4dead\" alone: left4dead/gameinfo.txt is "
                            "missing or unreadable",
                            "English texts: none found, so a #token title shows the mission's "
                            "Name",
                            "game pack \"" + path("@/left4dead/pak01_dir.vpk") + "\": missing",
                            "missions folder \"" + path("@/left4dead/missions")
                                    + "\": accepted: 1 mission file",
                            "  missions/own.txt: accepted under Survival"})
                    + QStringList(ownLines).replaceInStrings(QRegularExpression("^"), "  ")
                    + QStringList({"add-on \"" + path("@/left4dead/addons/ferry.vpk")
                                   + "\": accepted: VPK version 1, 1 mission file"})
                    + ferryLines
                    + QStringList({"add-on \"" + path("@/left4dead/addons/junk.vpk")
                                           + "\": rejected: not a pack: no VPK signature at byte 0",
                                   "4 files: 2 accepted, 2 rejected, 0 skipped"})
            << 1;
}

// quorvane-check on packs, mission files and a whole game folder.
void CheckTest::packsMissionsAndGameFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    const GameFolder game;
    game.writeMapsFile(QStringLiteral("bad.launcher"), "Bad\ncoop\n");
    QMap<QString, QByteArray> ferry
            = addonFiles(QStringLiteral("ferry.txt"),
                         missionText("Ferry", "coop=fc_landing:The Landing,fc_dock;versus=fc_vs",
                                     "Ferry Crossing"));
    // Taking the map file out of an otherwise whole add-on is what brings the warning on fc_dock.
    ferry.remove(QStringLiteral("maps/fc_dock.bsp"));
    writeAddon(game.path(), QStringLiteral("ferry.vpk"), ferry);
    writeFile(game.path() + QStringLiteral("/left4dead/addons/junk.vpk"), "junk");
    QByteArray own = missionText("My Own", "survival=ow_one", "#QV_Own");
    // The text searched for has to match what missionText writes, tab included. Otherwise nothing
    // is replaced and the expected warning on the version fails to appear.
    own.replace("\"Version\"\t\"1\"", "\"Version\"\t\"1.2\"");
    writeFile(game.path() + QStringLiteral("/left4dead/missions/own.txt"), own);

    // The relative paths in the rows are counted from the game folder, so it has to be the working
    // folder before the command runs.
    const WorkingFolder here(game.path());
    const QString absolute = QFileInfo(game.path()).absoluteFilePath();
    // The "@" is given to the command as the plain path but expected back as the absolute native
    // one. Both lists are local copies made by QFETCH and may be changed in place.
    const CommandRun run = runCommand(arguments.replaceInStrings(QStringLiteral("@"), game.path()));
    // Empty lines are dropped before comparing, so spacing between the parts of the report is not
    // tested.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts),
             lines.replaceInStrings(QStringLiteral("@"), QDir::toNativeSeparators(absolute)));
    QCOMPARE(run.status, status);
}

// A game folder in a Steam library is checked in the language its manifest
// chooses, the texts of that language told before the English ones.
void CheckTest::gameFolderInItsLanguage()
{
    const TemporaryFolder library;
    // The folders follow the layout of a Steam library: the manifest lies in steamapps, two levels
    // above the game folder. The language is found only if both stand in these places.
    const QString game = library.filePath(QStringLiteral("steamapps/common/left 4 dead"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/left4dead/maps")));
    writeFile(library.filePath(QStringLiteral("steamapps/appmanifest_500.acf")),
              "\"AppState\" { \"UserConfig\" { \"language\" \"koreana\" } }");
    // The title is a token, so the report can show a readable one only by looking up QV_Own. The
    // text files hold the name without the "#".
    writeFile(game + QStringLiteral("/left4dead/missions/own.txt"),
              missionText("Own", "survival=ow_one", "#QV_Own"));
    const QString korean = QString::fromUtf8("\xed\x95\xad\xea\xb5\xac");
    writeFile(game + QStringLiteral("/left4dead/resource/left4dead_koreana.txt"),
              gameTexts(QStringLiteral("Koreana"), {{"QV_Own", korean}}, QStringConverter::Utf8));
    const CommandRun run = runCommand({game});
    const QString shown = QDir::toNativeSeparators(QFileInfo(game).absoluteFilePath());
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The two lines on texts are the third and fourth. The chosen language comes first; the
    // English file is missing here, which must not keep the Korean text from being used.
    QCOMPARE(lines.mid(2, 2),
             QStringList(
                     {"koreana texts (resource/left4dead_koreana.txt): \""
                              + QDir::toNativeSeparators(game
                                                         + QStringLiteral("/left4dead/resource/"
                                                                          "left4dead_koreana.txt"))
                              + "\": 1 text (UTF-8)",
                      "English texts: none found, so a #token title shows the mission's "
                      "Name"}));
    // Searched for anywhere in the output, since its place depends on the lines before it. The
    // Korean title proves that the token was looked up and the Name "Own" was not shown in its
    // place.
    QVERIFY2(lines.contains("    Survival: campaign row \"" + korean + "\", map \"ow_one\""),
             qPrintable(run.out));
    QVERIFY2(lines.first().startsWith("game folder \"" + shown + "\""), qPrintable(run.out));
}

using PackFiles = QMap<QString, QByteArray>;

void CheckTest::picturesOfAPack_data()
{
    QTest::addColumn<PackFiles>("files"); // besides the mission and maps
    QTest::addColumn<QStringList>("lines"); // after the mission's rows

    // Two textures of different sizes, 8 x 4 and 4 x 4, so the report shows which one was read for
    // which name.
    VtfTexture poster;
    poster.width = 8;
    poster.height = 4;
    VtfTexture chapter;
    chapter.width = 4;
    chapter.height = 4;
    chapter.format = VtfFormat::DXT1;
    // Names a texture other than the material's own, relative to the materials folder and without
    // extension. "qv/poster" thus leads by way of poster.vmt to poster_big.vtf, and the report
    // names that last file.
    const QByteArray material = "\"UnlitGeneric\" { \"$basetexture\" \"vgui/qv/poster_big\" }";
    QTest::newRow("found through a material and directly")
            << PackFiles({{"materials/vgui/qv/poster.vmt", material},
                          {"materials/vgui/qv/poster_big.vtf", vtfFileBytes(poster)},
                          {"materials/vgui/qv/one.vtf", vtfFileBytes(chapter)}})
            << QStringList({"    poster \"qv/poster\": read, 8 x 4, from "
                            "materials/vgui/qv/poster_big.vtf",
                            "    map \"pc_one\" image \"qv/one\": read, 4 x 4, from "
                            "materials/vgui/qv/one.vtf"});
    QByteArray unknown = vtfFileBytes(poster);
    // Byte 52 is where the reader expects the image format, as the message says; 99 is a number it
    // does not read. The material is still found, so the failure is told of the texture.
    unknown[52] = char(99);
    // A 4 x 4 image in DXT1 is one block of 8 bytes. It starts at byte 96, so the whole file is
    // 104 bytes and the one with the last byte cut off 103.
    const QByteArray cut = vtfFileBytes(chapter);
    QTest::newRow("an unknown format, a texture cut short")
            << PackFiles({{"materials/vgui/qv/poster.vmt", material},
                          {"materials/vgui/qv/poster_big.vtf", unknown},
                          {"materials/vgui/qv/one.vtf", cut.left(cut.size() - 1)}})
            << QStringList({"    poster \"qv/poster\": not shown: materials/vgui/qv/poster_big.vtf "
                            "cannot be read: the image format 99 is not read (at byte 52)",
                            "    map \"pc_one\" image \"qv/one\": not shown: "
                            "materials/vgui/qv/one.vtf cannot be read: the image data from byte 96 "
                            "runs past "
                            "the end of the file (103 bytes) (at byte 96)"});
    // The names tried are told in order: the material first, then the texture of the same name,
    // both below materials/vgui.
    QTest::newRow("not found")
            << PackFiles()
            << QStringList({"    poster \"qv/poster\": not shown: it is not found; tried "
                            "materials/vgui/qv/poster.vmt, materials/vgui/qv/poster.vtf",
                            "    map \"pc_one\" image \"qv/one\": not shown: it is not found; "
                            "tried materials/vgui/qv/one.vmt, materials/vgui/qv/one.vtf"});
}

// quorvane-check on a pack says of each picture its mission names whether
// it was found and read, and if not why.
void CheckTest::picturesOfAPack()
{
    // QFETCH is a macro and would split QMap<QString, QByteArray> at its comma, which is why the
    // type goes by the name PackFiles.
    QFETCH(PackFiles, files);
    QFETCH(QStringList, lines);
    // The second map names the poster's picture again, yet the rows expect two picture lines and
    // not three: a picture already told is not repeated.
    const QByteArray mission
            = "\"mission\" { \"Name\" \"Pics\" \"Version\" \"1\"\n"
              "\"poster\" { \"posterImage\" \"qv/poster\" }\n"
              "\"modes\" { \"coop\" { \"1\" { \"Map\" \"pc_one\" \"Image\" \"qv/one\" }\n"
              "\"2\" { \"Map\" \"pc_two\" \"Image\" \"qv/poster\" } } } }\n";
    // Adds the mission and its maps to the row's pictures. With the maps in the pack, no warning
    // about a missing one shifts the lines counted below.
    files.insert(addonFiles(QStringLiteral("pics.txt"), mission));
    const GameFolder game;
    const QString pack = writeAddon(game.path(), QStringLiteral("pics.vpk"), files);
    const CommandRun run = runCommand({pack});
    QStringList out = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Five lines come before the pictures: the pack, the mission, the campaign row and two map
    // rows. The summary comes after them. The total is checked first, so that a picture line too
    // many is noticed as well.
    QCOMPARE(out.size(), 6 + lines.size());
    QCOMPARE(out.mid(5, lines.size()), lines);
}

void CheckTest::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Usage errors end with this hint, go to the error stream alone and give status 2. The rows
    // keep that apart from status 1, for files that were not accepted.
    const QString tryHelp = QStringLiteral("Try \"quorvane-check --help\".\n");
    QTest::newRow("nothing") << QStringList() << 2 << QString()
                             << "quorvane-check: no launcher file or maps folder given\n" + tryHelp;
    QTest::newRow("only the end of options")
            << QStringList("--") << 2 << QString()
            << "quorvane-check: no launcher file or maps folder given\n" + tryHelp;
    // The bad option stands after a file name, yet that file is not reported on: the arguments are
    // judged as a whole before anything is checked.
    QTest::newRow("an unknown option") << QStringList({"a.launcher", "--verbose"}) << 2 << QString()
                                       << "quorvane-check: unknown option --verbose\n" + tryHelp;
    // Help wins over the file beside it, which does not exist in the working folder and would
    // otherwise be skipped with status 1.
    QTest::newRow("--help") << QStringList({"a.launcher", "--help"}) << 0 << checkHelpText()
                            << QString();
    QTest::newRow("-h") << QStringList("-h") << 0 << checkHelpText() << QString();
    QTest::newRow("--version") << QStringList({"a.launcher", "--version"}) << 0
                               << QStringLiteral("quorvane-check " QUORVANE_PROJECT_VERSION "\n")
                               << QString();
    QTest::newRow("--game with a file")
            << QStringList({"--game", "a.launcher"}) << 2 << QString()
            << "quorvane-check: --game takes no file or folder\n" + tryHelp;
    // A mixture of archives and launcher files is refused outright. An archive by itself is
    // accepted, as archiveAloneIsReadAsADownload() shows.
    QTest::newRow("an archive among launcher files")
            << QStringList({"campaign.zip", "a.launcher"}) << 2 << QString()
            << "quorvane-check: archives are read as downloads, with --install\n" + tryHelp;
    // After "--" the argument "-h" is a file name. The expected text is thus a skipped file and
    // not the help.
    QTest::newRow("a file after the end of options")
            << QStringList({"--", "-h"}) << 1
            << QStringLiteral(
                       "-h: skipped: no such file\n1 file: 0 accepted, 0 rejected, 1 skipped\n")
            << QString();
}

void CheckTest::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // An empty working folder makes sure that a.launcher and "-h" name no existing file, wherever
    // the tests are started.
    const QTemporaryDir empty;
    const WorkingFolder here(empty.path());
    const CommandRun run = runCommand(arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, status);
}

// The program itself: its exit status and which stream gets what.
void CheckTest::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("errors");

    QTest::newRow("accepted") << QStringList("good.launcher") << 0
                              << QStringList({"good.launcher: accepted under Cooperative",
                                              oneMapRow,
                                              "1 file: 1 accepted, 0 rejected, 0 skipped"})
                              << QByteArray();
    // The files are reported in the order given, and a single rejection makes the status 1
    // although the other file was accepted.
    QTest::newRow("one rejected")
            << QStringList({"good.launcher", "bad.launcher"}) << 1
            << QStringList({"good.launcher: accepted under Cooperative", oneMapRow,
                            "bad.launcher: rejected: line 1 is empty, so the campaign has no name",
                            "2 files: 1 accepted, 1 rejected, 0 skipped"})
            << QByteArray();
    QTest::newRow("usage error") << QStringList() << 2 << QStringList()
                                 << QByteArray("quorvane-check: no launcher file or maps folder "
                                               "given\nTry \"quorvane-check --help\".\n");
    QTest::newRow("version") << QStringList("--version") << 0
                             << QStringList("quorvane-check " QUORVANE_PROJECT_VERSION)
                             << QByteArray();
    // The child's output is compared as lines without the empty ones, so the help text is split in
    // the same way.
    QTest::newRow("help") << QStringList("--help") << 0
                          << checkHelpText().split(u'\n', Qt::SkipEmptyParts) << QByteArray();
}

void CheckTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, errors);

    const GameFolder game;
    game.writeMapsFile(QStringLiteral("good.launcher"), withPicture(""));
    game.writeMapsFile(QStringLiteral("bad.launcher"), "\ncooperative\n\n\n\nT\nm\n");
    // Run in the maps folder, so the rows can use bare file names and the output holds no
    // temporary path.
    const ChildRun run
            = runProgram(QStringLiteral(QUORVANE_CHECK_PROGRAM), arguments, game.mapsPath());
    // Whether the program ended normally is asked first, because its exit code means nothing after
    // a crash or a timeout.
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.lines, lines);
    QCOMPARE(run.errors, errors);
    QCOMPARE(run.exitCode, status);
}

// What installing would do, entry by entry, for the game found in the
// working folder; nothing is written.
void CheckTest::installPlan()
{
    GameFolder game;
    // The game already has a map of this name with other content, so the plan has to announce a
    // replacement for it and for no other file.
    game.writeMapsFile(QStringLiteral("old.bsp"), "old map");
    TemporaryFolder download;
    const QString camp = download.filePath(QStringLiteral("Camp"));
    writeFile(camp + QStringLiteral("/maps/old.bsp"), "new map");
    writeFile(camp + QStringLiteral("/maps/c1.bsp"), "map one");
    writeFile(camp + QStringLiteral("/camp.launcher"),
              "Camp Run\ncooperative\n\n\ncamp.png\nOne\nc1\n");
    writeFile(camp + QStringLiteral("/camp.png"), "png");
    writeFile(camp + QStringLiteral("/readme.txt"), "hello");
    const QString pack = download.filePath(QStringLiteral("frost.vpk"));
    // The mission has both the Name "Frost" and a display title; the plan is expected to use the
    // title. The pack is installed whole, so it is listed as one file.
    writeFile(pack,
              vpkPack(addonFiles(QStringLiteral("frost.txt"),
                                 missionText("Frost", "coop=fr_one", "Frostline Depot"))));
    // Names and contents are taken before the run, to be compared with those after it.
    const QMap<QString, QByteArray> before = folderFiles(game.path());

    const WorkingFolder here(game.path());
    const CommandRun run = runCommand({QStringLiteral("--install"), camp, pack});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The 56 bytes are 39 for the launcher file, 3 for the picture and 7 for each of the two maps;
    // the readme is left out of the sum. The empty last string stands for the final line end, as
    // empty parts are kept here.
    QCOMPARE(run.out.split(u'\n'),
             QStringList({"install: into the game folder " + quotedPath(QDir::currentPath()),
                          "campaign \"Camp Run\": into left4dead, 56 bytes",
                          "  \"Camp/camp.launcher\": to left4dead/maps/camp.launcher",
                          "  \"Camp/camp.png\": to left4dead/maps/camp.png",
                          "  \"Camp/maps/c1.bsp\": to left4dead/maps/c1.bsp",
                          "  \"Camp/maps/old.bsp\": to left4dead/maps/old.bsp, replacing the "
                          "file there (moved to the trash)",
                          "  \"Camp/readme.txt\": left out: not game content",
                          QStringLiteral(
                                  "campaign \"Frostline Depot\": into left4dead/addons, %1 bytes")
                                  .arg(QFileInfo(pack).size()),
                          "  \"frost.vpk\": to left4dead/addons/frost.vpk", ""}));
    QCOMPARE(folderFiles(game.path()), before);

    // The first line, on the game folder, is the same as above and is skipped. A file given by
    // itself is listed without a folder in front. With nothing to install the status is 1, though
    // nothing went wrong with the arguments.
    const CommandRun nothing
            = runCommand({QStringLiteral("--install"), camp + QStringLiteral("/readme.txt")});
    QCOMPARE(nothing.status, 1);
    QCOMPARE(nothing.out.split(u'\n').mid(1),
             QStringList({"  \"readme.txt\": left out: not game content",
                          "nothing would be installed", ""}));
}

// An archive has no reading but a download's: without --install it is
// read as with it.
void CheckTest::archiveAloneIsReadAsADownload()
{
    GameFolder game;
    // Absolute before the working folder changes: on Windows it names a drive.
    const QString archive = QFileInfo(QDir(QStringLiteral(QUORVANE_ARCHIVE_SAMPLES))
                                              .filePath(QStringLiteral("addon.zip")))
                                    .absoluteFilePath();
    const WorkingFolder here(game.path());
    // Both runs use the same folder one after the other. Their outputs can be equal only because a
    // plan changes nothing: had the first one installed the pack, the second would find it there.
    const CommandRun alone = runCommand({archive});
    const CommandRun install = runCommand({QStringLiteral("--install"), archive});
    QCOMPARE(alone.err, QString());
    QVERIFY2(alone.status == 0, qPrintable(alone.out));
    QVERIFY2(alone.out.contains(u"campaign \"Frostline Depot\": into left4dead/addons"),
             qPrintable(alone.out));
    QCOMPARE(alone.out, install.out);
}

QUORVANE_CORE_TEST_MAIN(CheckTest)
