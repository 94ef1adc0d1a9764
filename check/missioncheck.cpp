// SPDX-License-Identifier: MIT
#include "missioncheck.h"
#include "picturecheck.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString faultText(KeyValueFault fault)
{
    switch (fault) {
    case KeyValueFault::None:
        break;
    case KeyValueFault::StrayClosingBrace:
        return QStringLiteral("a closing brace outside every block");
    case KeyValueFault::BlockWithoutKey:
        return QStringLiteral("an opening brace where a key belongs");
    case KeyValueFault::KeyWithoutValue:
        return QStringLiteral("a key without a value");
    case KeyValueFault::OpenQuote:
        return QStringLiteral("a quote that the end of the file leaves open");
    case KeyValueFault::OpenBlock:
        return QStringLiteral("the file ends inside a block: a closing brace is missing");
    case KeyValueFault::TooDeep:
        return QStringLiteral("blocks nested deeper than %1").arg(keyValueDepthLimit);
    case KeyValueFault::BadCondition:
        return QStringLiteral("a condition in brackets not closed on its line, or not of the "
                              "form [$NAME]");
    case KeyValueFault::ConditionWithoutKey:
        return QStringLiteral("a condition where a key belongs");
    }
    return QStringLiteral("not key-value text");
}

QString lineText(int line)
{
    return QStringLiteral("line %1 ").arg(line);
}

// "line 12 " where the line is known.
QString atLine(int line)
{
    return line > 0 ? lineText(line) : QString();
}

struct Warning
{
    int line;
    QString text;
};

QString plural(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The reason of a pack's error without the file's name in front.
QString packReason(const VpkError &error, const QString &packPath)
{
    const QString name = QFileInfo(packPath).fileName() + QStringLiteral(": ");
    return error.reason.startsWith(name) ? error.reason.mid(name.size()) : error.reason;
}

// The modes a mission is listed under, as their rows name them.
QString modeRows(const Mission &mission)
{
    QStringList rows;
    for (const MissionMode &mode : mission.modes)
        rows.append(modeRowText(mode.mode));
    return rows.join(QStringLiteral(", "));
}

QString sourceName(const MissionSource &source)
{
    switch (source.kind) {
    case MissionSourceKind::GamePack:
        return QStringLiteral("game pack ") + quotedPath(source.path);
    case MissionSourceKind::GameFolder:
        return QStringLiteral("missions folder ") + quotedPath(source.path);
    case MissionSourceKind::AddonPack:
        break;
    }
    return QStringLiteral("add-on ") + quotedPath(source.path);
}

QString contentFoldersLine(const GameContent &content)
{
    QStringList folders;
    for (const QString &folder : content.contentFolders)
        folders.append(quotedPath(folder));
    return QStringLiteral("content folders: ") + folders.join(QStringLiteral(", "))
            + (content.gameInfoRead
                       ? QStringLiteral(", in the order left4dead/gameinfo.txt gives")
                       : QStringLiteral(" alone: left4dead/gameinfo.txt is missing or unreadable"));
}

// What the texts of one language gave: where they are and how many texts
// they hold, or why none is read.
QString textsLine(const GameTexts &texts)
{
    const bool english = texts.language == QString::fromUtf16(englishLanguage);
    const QString head = english
            ? QStringLiteral("English texts: ")
            : QStringLiteral("%1 texts (%2): ").arg(texts.language, gameTextsPath(texts.language));
    if (texts.path.isEmpty())
        return head
                + (english ? QStringLiteral("none found, so a #token title shows the mission's "
                                            "Name")
                           : QStringLiteral("none found, so a #token title shows the English "
                                            "text"));
    QString place = texts.pack.isEmpty() ? quotedPath(texts.path) : quoted(texts.path);
    if (!texts.pack.isEmpty())
        place += QStringLiteral(" in ") + quotedPath(texts.pack);
    QString finding;
    if (!texts.unreadable.isEmpty())
        finding = QStringLiteral("cannot be read: ") + texts.unreadable;
    else if (texts.tokens.problem == TextTokensProblem::SizeLimit)
        finding = QStringLiteral("larger than %1 bytes, so not read").arg(textTokensSizeLimit);
    else if (texts.tokens.problem == TextTokensProblem::NotText)
        finding = QStringLiteral("neither UTF-16 with a byte-order mark nor UTF-8 text "
                                 "throughout, so not read");
    else if (texts.tokens.problem == TextTokensProblem::NoTokens)
        finding = QStringLiteral("no \"lang\" block with \"Tokens\" in it");
    else
        finding = plural(texts.tokens.texts.size(), "text", "texts")
                + (texts.tokens.utf8 ? QStringLiteral(" (UTF-8)") : QString());
    if (texts.tokens.problem == TextTokensProblem::KeyValues)
        finding += QStringLiteral(", read up to its fault at line %1: ").arg(texts.tokens.line)
                + faultText(texts.tokens.fault);
    return head + place + QStringLiteral(": ") + finding;
}

// The lines of the texts: the game's language's, where it is not English,
// then the English ones.
QStringList textsLines(const GameContent &content)
{
    QStringList lines;
    if (content.languageTexts.language != content.englishTexts.language)
        lines << textsLine(content.languageTexts);
    return lines << textsLine(content.englishTexts);
}

// How a mission file fares, in one line's words: the rows it gives, why it
// is left out, or whose copy counts.
QString missionFinding(const MissionFileReading &file, const TextTokens &tokens)
{
    if (!file.readBefore.isEmpty())
        return QStringLiteral("skipped: the game reads the file of this name in ")
                + quotedPath(file.readBefore);
    if (!file.unreadable.isEmpty())
        return QStringLiteral("rejected: it cannot be read: ") + file.unreadable;
    if (const auto *rejection = std::get_if<MissionRejection>(&file.reading))
        return QStringLiteral("rejected: ") + missionRejectionText(*rejection);
    const auto &mission = std::get<Mission>(file.reading);
    return quoted(missionTitle(mission, tokens)) + QStringLiteral(" under ") + modeRows(mission);
}

// The first line of a source in the summary and in the full report: what it
// is and what it holds, or why it gives nothing.
QString sourceLine(const MissionSource &source, CheckVerdict *verdict)
{
    QString line = sourceName(source) + QStringLiteral(": ");
    if (!source.found) {
        if (verdict)
            *verdict = CheckVerdict::Skipped;
        return line + QStringLiteral("missing");
    }
    const bool pack = source.kind != MissionSourceKind::GameFolder;
    if (pack && !source.pack.ok()) {
        if (verdict)
            *verdict = CheckVerdict::Rejected;
        return line + QStringLiteral("rejected: ") + packReason(source.pack.error, source.path);
    }
    if (source.missions.isEmpty()) {
        const bool required = source.kind == MissionSourceKind::AddonPack;
        if (verdict)
            *verdict = required ? CheckVerdict::Rejected : CheckVerdict::Skipped;
        return line
                + (required ? QStringLiteral("rejected: no missions/*.txt in the pack, so it adds "
                                             "no campaign")
                            : QStringLiteral("no missions/*.txt"));
    }
    int rejected = 0;
    for (const MissionFileReading &file : source.missions) {
        if (file.readBefore.isEmpty()
            && (!file.unreadable.isEmpty()
                || std::holds_alternative<MissionRejection>(file.reading)))
            ++rejected;
    }
    if (verdict)
        *verdict = rejected ? CheckVerdict::Rejected : CheckVerdict::Accepted;
    const QString files = plural(source.missions.size(), "mission file", "mission files");
    if (rejected)
        return line + QStringLiteral("rejected: %1 of its %2 left out").arg(rejected).arg(files);
    QString text = line
            + (pack ? QStringLiteral("accepted: VPK version %1, ")
                               .arg(source.pack.directory.version)
                    : QStringLiteral("accepted: "))
            + files;
    return text;
}

// Notes on a source beyond its mission files: what its listing left out.
QStringList sourceNotes(const MissionSource &source, const QString &indent)
{
    QStringList lines;
    if (source.missionsLeftOut > 0)
        lines.append(indent
                     + QStringLiteral("note: %1 past the first %2 (in name order) are left out")
                               .arg(plural(source.missionsLeftOut, "more mission file",
                                           "more mission files"))
                               .arg(missionFilesPerSource));
    const VpkDirectory &directory = source.pack.directory;
    if (directory.unsafeNames > 0)
        lines.append(indent
                     + QStringLiteral("warning: %1 that could lead out of the pack (\"..\", a "
                                      "rooted path, a backslash, a colon, a control character, "
                                      "not UTF-8), left out")
                               .arg(plural(directory.unsafeNames, "name", "names")));
    if (directory.repeatedNames > 0)
        lines.append(indent
                     + QStringLiteral("warning: %1 listed again, letter case ignored; the first "
                                      "one counts")
                               .arg(plural(directory.repeatedNames, "name", "names")));
    return lines;
}

// A source's full report: its line, then each mission file's report.
// An add-on's pictures are looked up in its pack, then in `gameSources`.
CheckReport reportSource(const MissionSource &source, const TextTokens &tokens,
                         const QList<PictureSource> &gameSources = {})
{
    CheckReport report;
    report.lines.append(sourceLine(source, &report.verdict));
    // The game's own sources need not all be there.
    report.counted = report.verdict != CheckVerdict::Skipped;
    report.lines.append(sourceNotes(source, QStringLiteral("  ")));
    const VpkDirectory *pack
            = source.kind == MissionSourceKind::AddonPack ? &source.pack.directory : nullptr;
    for (const MissionFileReading &file : source.missions) {
        const CheckReport mission
                = reportMission(file.path, file, tokens, pack, QStringLiteral("  "));
        report.lines.append(mission.lines);
        if (pack && mission.verdict == CheckVerdict::Accepted)
            report.lines.append(pictureLines(
                    std::get<Mission>(file.reading),
                    QList<PictureSource>({{PictureSource::Pack, source.path}}) + gameSources,
                    QStringLiteral("    ")));
    }
    return report;
}

} // namespace

QString missionRejectionText(const MissionRejection &rejection)
{
    const QString line = atLine(rejection.line);
    const QString mode = gameModeWord(rejection.mode);
    switch (rejection.rule) {
    case MissionRule::SizeLimit:
        return QStringLiteral("too large, %1 bytes; the catalogue leaves out mission files over "
                              "%2 bytes (1 MiB) unread")
                .arg(rejection.size)
                .arg(missionSizeLimit);
    case MissionRule::NotText:
        return line
                + QStringLiteral("holds a NUL byte, so the file is no text (UTF-16 needs a "
                                 "byte-order mark)");
    case MissionRule::KeyValues:
        return line + QStringLiteral("is not key-value text: ") + faultText(rejection.fault);
    case MissionRule::MissionBlock:
        return QStringLiteral("no \"mission\" block at the top level");
    case MissionRule::Name:
        return line
                + QStringLiteral("the mission block has no Name, or an empty one; the game tells "
                                 "campaigns apart by it");
    case MissionRule::Modes:
        return line + QStringLiteral("the mission block has no \"modes\" block");
    case MissionRule::PlayableMode:
        return line
                + QStringLiteral("no mode this game plays: no coop, versus or survival block "
                                 "with a chapter \"1\"");
    case MissionRule::ChapterMap:
        return line
                + QStringLiteral("chapter %1 of the %2 block has no Map, or an empty one")
                          .arg(rejection.chapter)
                          .arg(mode);
    case MissionRule::MapName:
        return line
                + QStringLiteral("chapter %1 of the %2 block names the map %3, which the game's "
                                 "command line cannot carry (a space, a quote, a semicolon, a "
                                 "control character or bytes not UTF-8)")
                          .arg(rejection.chapter)
                          .arg(mode, quoted(rejection.text));
    case MissionRule::ChapterLimit:
        return line
                + QStringLiteral("the %1 block has more than %2 chapters, more than any "
                                 "campaign is played through")
                          .arg(mode)
                          .arg(missionChapterLimit);
    }
    Q_UNREACHABLE();
}

QString missionWarningText(const MissionWarning &warning)
{
    const QString mode = gameModeWord(warning.mode);
    switch (warning.kind) {
    case MissionWarningKind::Utf16:
        return QStringLiteral("the file is UTF-16; mission files are UTF-8 text, and the game's "
                              "menus may not show this one: save it as UTF-8");
    case MissionWarningKind::NotUtf8:
        return QStringLiteral("holds bytes that are not UTF-8, shown as \uFFFD: save the file "
                              "as UTF-8");
    case MissionWarningKind::NameNotLettersAndDigits:
        return QStringLiteral("Name %1 is not letters and digits only (A-Z, a-z, 0-9), as the "
                              "game's matchmaking wants")
                .arg(quoted(warning.text));
    case MissionWarningKind::VersionNotDigits:
        if (warning.text.isEmpty())
            return QStringLiteral("no Version; the game's matchmaking wants a whole number");
        return QStringLiteral("Version %1 is not digits only, as the game's matchmaking wants")
                .arg(quoted(warning.text));
    case MissionWarningKind::ModeWithoutChapterOne:
        return QStringLiteral("the %1 block has no chapter \"1\", so it is not listed").arg(mode);
    case MissionWarningKind::ChapterKeyNotNumber:
        return QStringLiteral("%1 in the %2 block is no chapter number (1, 2, ...), so it is not "
                              "read")
                .arg(quoted(warning.text), mode);
    case MissionWarningKind::ChapterTwice:
        return QStringLiteral("chapter %1 of the %2 block is written again; the first one counts")
                .arg(warning.text, mode);
    case MissionWarningKind::ChapterAfterGap:
        return QStringLiteral("chapter %1 of the %2 block comes after a missing number, so it "
                              "and every later one are not read: the game counts chapters up "
                              "from 1")
                .arg(warning.text, mode);
    }
    Q_UNREACHABLE();
}

CheckReport reportMission(const QString &shownName, const MissionFileReading &file,
                          const TextTokens &tokens, const VpkDirectory *pack, const QString &indent)
{
    CheckReport report;
    const QString head = indent + shownName + QStringLiteral(": ");
    const auto *mission = std::get_if<Mission>(&file.reading);
    if (!file.readBefore.isEmpty() || !file.unreadable.isEmpty() || !mission) {
        report.verdict = file.readBefore.isEmpty() ? CheckVerdict::Rejected : CheckVerdict::Skipped;
        report.lines.append(head + missionFinding(file, tokens));
        return report;
    }
    report.verdict = CheckVerdict::Accepted;
    report.lines.append(head + QStringLiteral("accepted under ") + modeRows(*mission));
    const QString title = missionTitle(*mission, tokens);
    QList<Warning> warnings;
    for (const MissionMode &mode : mission->modes) {
        QString row = indent + QStringLiteral("  ") + modeRowText(mode.mode)
                + QStringLiteral(": campaign row ") + quoted(title);
        if (mode.chapters.size() == 1)
            row += QStringLiteral(", map ") + quoted(mode.chapters.first().map);
        report.lines.append(row);
        for (const MissionChapter &chapter : mode.chapters) {
            if (mode.chapters.size() > 1)
                report.lines.append(indent + QStringLiteral("    map row ")
                                    + quoted(chapterTitle(chapter, tokens))
                                    + QStringLiteral(", map ") + quoted(chapter.map));
            const QString bsp = QStringLiteral("maps/") + chapter.map + QStringLiteral(".bsp");
            if (pack && !findVpkEntry(*pack, bsp))
                warnings.append({chapter.line,
                                 QStringLiteral("map %1: %2 is not in the pack, so the game "
                                                "cannot load it")
                                         .arg(quoted(chapter.map), bsp)});
        }
    }
    for (const MissionWarning &warning : mission->warnings)
        warnings.append({warning.line, missionWarningText(warning)});
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Warning &a, const Warning &b) { return a.line < b.line; });
    for (const Warning &warning : warnings)
        report.lines.append(indent + QStringLiteral("  warning: ") + atLine(warning.line)
                            + warning.text);
    if (mission->displayTitle.startsWith(u'#') && title == mission->name)
        report.lines.append(indent
                            + QStringLiteral("  note: DisplayTitle %1 is looked up in the game's "
                                             "English texts; not found there, the campaign "
                                             "shows its Name")
                                      .arg(quoted(mission->displayTitle)));
    return report;
}

CheckReport checkPackFile(const QString &path, const QString &shownName)
{
    const MissionSource source = readAddonPack(path, PackEntries::All);
    CheckReport report = reportSource(source, {});
    // The pack is named as given, not by its absolute path.
    report.lines.first().replace(0, sourceName(source).size(), shownName);
    return report;
}

CheckReport checkMissionFile(const QString &path, const QString &shownName)
{
    return reportMission(shownName, readLooseMission(path), {}, nullptr);
}

QStringList gameSourceLines(const GameContent &content)
{
    QStringList lines = QStringList(contentFoldersLine(content)) + textsLines(content);
    for (const MissionSource &source : content.sources) {
        lines.append(sourceLine(source, nullptr));
        lines.append(sourceNotes(source, QStringLiteral("  ")));
        for (const MissionFileReading &file : source.missions)
            lines.append(QStringLiteral("  ") + file.path + QStringLiteral(": ")
                         + missionFinding(file, content.titleTokens));
    }
    if (content.addonsFolder.isEmpty())
        lines.append(QStringLiteral("add-ons folder: missing"));
    return lines;
}

QList<CheckReport> checkGameSources(const GameContent &content)
{
    CheckReport folders;
    folders.lines = QStringList(contentFoldersLine(content)) + textsLines(content);
    folders.counted = false;
    QList<CheckReport> reports = {folders};
    const QList<PictureSource> pictures = gamePictureSources(content);
    for (const MissionSource &source : content.sources)
        reports.append(reportSource(source, content.titleTokens, pictures));
    return reports;
}
