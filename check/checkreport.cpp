// SPDX-License-Identifier: MIT
#include "checkreport.h"

#include "catalogue/mapsfolder.h"
#include "catalogue/picturefile.h"
#include "io/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr int pictureLine = 5;
constexpr int firstMapTitleLine = 6;

int mapTitleLine(qsizetype mapIndex)
{
    return firstMapTitleLine + 2 * int(mapIndex);
}

QString lineText(int line)
{
    return QStringLiteral("line %1").arg(line);
}

QString rejectionText(const LauncherProblem &rejection)
{
    const QString line = lineText(rejection.line.number);
    if (rejection.line.pastEnd && rejection.line.number == 1)
        return QStringLiteral("the file is empty");
    const QString endsBefore = QStringLiteral("the file ends before ") + line;
    switch (rejection.rule) {
    case LauncherRule::CampaignNameNotEmpty:
        return line + QStringLiteral(" is empty, so the campaign has no name");
    case LauncherRule::KnownMode:
        if (rejection.line.pastEnd)
            return endsBefore + QStringLiteral(", so it has no mode");
        return line + u' ' + quoted(rejection.text)
                + QStringLiteral(" is not one of cooperative, versus, survival");
    case LauncherRule::FirstMapNameNotEmpty:
        if (rejection.line.pastEnd)
            return endsBefore + QStringLiteral(", so it has no map");
        return line + QStringLiteral(" is empty, so the file has no map");
    }
    Q_UNREACHABLE();
}

QString pictureFaultText(PictureNameFault fault)
{
    switch (fault) {
    case PictureNameFault::None:
        return QStringLiteral("it is not a regular file inside the maps folder");
    case PictureNameFault::NetworkPath:
        return QStringLiteral("it names a network share");
    case PictureNameFault::Absolute:
        return QStringLiteral("it is an absolute path");
    case PictureNameFault::DriveLetter:
        return QStringLiteral("it names a drive");
    case PictureNameFault::Colon:
        return QStringLiteral("it holds a colon");
    case PictureNameFault::ControlCharacter:
        return QStringLiteral("it holds a control character");
    case PictureNameFault::ParentFolder:
        return QStringLiteral("it climbs out with \"..\"");
    }
    Q_UNREACHABLE();
}

// A map name never holds these; a title usually does.
bool looksLikeTitle(const QString &mapName)
{
    return mapName.contains(u':')
            || std::any_of(mapName.begin(), mapName.end(), [](QChar c) { return c.isSpace(); });
}

const QString caseAdvice = QStringLiteral(
        "Windows ignores letter case, Linux does not, so write the name as the file has it");

// Printed as "warning: line N " and the text.
struct Warning
{
    int line;
    QString text;
};

void warnOfPicture(QList<Warning> &warnings, const QString &name, PictureFinding finding,
                   const std::optional<OtherCase> &otherCase)
{
    const QString picture = QStringLiteral("picture ") + quoted(name);
    if (finding == PictureFinding::Missing && otherCase)
        warnings.append({pictureLine,
                         picture + QStringLiteral(" is missing from the maps folder, but ")
                                 + quoted(otherCase->found) + QStringLiteral(" is there: ")
                                 + caseAdvice});
    else if (finding == PictureFinding::Missing)
        warnings.append(
                {pictureLine, picture + QStringLiteral(" is missing from the maps folder")});
    else if (finding == PictureFinding::Refused)
        warnings.append({pictureLine,
                         picture + QStringLiteral(" is refused by the launcher: ")
                                 + pictureFaultText(checkPictureName(name))});
}

void warnOfModeRowName(QList<Warning> &warnings, int line, const QString &rowText)
{
    if (modeOfRowText(rowText))
        warnings.append({line,
                         quoted(rowText)
                                 + QStringLiteral(" is the name of a mode row; the launcher takes "
                                                  "this row for one and launches nothing from "
                                                  "it")});
}

// The rows an accepted file adds.
void reportRows(CheckReport &report, const LauncherCampaign &campaign)
{
    const auto mapText
            = [](const MapPair &map) { return QStringLiteral(", map ") + quoted(map.name); };
    QString campaignRow = QStringLiteral("  campaign row ") + quoted(campaign.name);
    if (campaign.maps.size() == 1)
        campaignRow += mapText(campaign.maps.first());
    report.lines.append(campaignRow);
    if (campaign.maps.size() > 1) {
        for (const MapPair &map : campaign.maps)
            report.lines.append(QStringLiteral("    map row ") + quoted(map.title) + mapText(map));
    }
}

// What in a file's fields is likely a slip.
void warnOfFields(QList<Warning> &warnings, const LauncherCampaign &campaign,
                  const LauncherFileFacts &facts)
{
    warnOfModeRowName(warnings, 1, campaign.name);
    warnOfPicture(warnings, campaign.pictureFile, facts.picture, facts.pictureOtherCase);
    for (qsizetype i = 0; i < campaign.maps.size(); ++i) {
        const MapPair &map = campaign.maps.at(i);
        const int titleLine = mapTitleLine(i);
        if (campaign.maps.size() > 1)
            warnOfModeRowName(warnings, titleLine, map.title);
        if (looksLikeTitle(map.name))
            warnings.append({titleLine + 1,
                             QStringLiteral("map name ") + quoted(map.name)
                                     + QStringLiteral(" holds a space or a colon, like a title; an "
                                                      "empty line may have shifted the pairs")});
    }
    for (const OtherCase &map : facts.mapsOtherCase)
        warnings.append({map.line,
                         QStringLiteral("map name ") + quoted(map.written)
                                 + QStringLiteral(": the folder holds no such map, but ")
                                 + quoted(map.found) + QStringLiteral(" is there: ") + caseAdvice});

    // Without a map, the rejection says it all.
    if (!campaign.unpairedTitle.isEmpty() && !campaign.maps.isEmpty()) {
        const int line = campaign.mapListEnd.number - 1;
        warnings.append({line,
                         quoted(campaign.unpairedTitle)
                                 + QStringLiteral(" is a map title without a map name, so the "
                                                  "launcher ignores it and every later line")});
    }
}

// The path below `folder` that names the same file as `name` with letter
// case ignored, spelled as the folder has it; empty when there is none or
// `name` names a file as it is written.
QString otherCase(const QDir &folder, const QString &name)
{
    if (name.isEmpty() || QFileInfo::exists(folder.filePath(name)))
        return {};
    QDir at(folder);
    QStringList found;
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QStringList names = at.entryList(QDir::NoDotAndDotDot | QDir::Hidden
                                               | (last ? QDir::Files : QDir::Dirs));
        const auto same = std::find_if(names.begin(), names.end(), [&](const QString &entry) {
            return entry.compare(parts.at(i), Qt::CaseInsensitive) == 0;
        });
        if (same == names.end())
            return {};
        found.append(*same);
        if (!last && !at.cd(*same))
            return {};
    }
    return found.join(u'/');
}

PictureFinding findPicture(const QDir &mapsFolder, const QString &name)
{
    if (name.isEmpty() || !resolvePictureFile(mapsFolder, name).isEmpty())
        return PictureFinding::Usable;
    if (checkPictureName(name) == PictureNameFault::None
        && !QFileInfo::exists(mapsFolder.filePath(name)))
        return PictureFinding::Missing;
    return PictureFinding::Refused;
}

// Such a file reads right only where the system's 8-bit encoding is UTF-8;
// Windows reads it in its ANSI code page. Byte-order marks are told apart as
// the launcher's text stream tells them.
int firstUnmarkedUtf8Line(QIODevice &file)
{
    if (QStringConverter::encodingForData(file.peek(4)))
        return 0;
    QStringDecoder utf8(QStringConverter::Utf8);
    int line = 1;
    bool nonAscii = false;
    qint64 left = launcherSizeLimit; // a file may grow while read
    while (left > 0 && !file.atEnd() && !utf8.hasError()) {
        const QByteArray chunk = file.read(qMin<qint64>(1 << 16, left));
        left -= chunk.size();
        if (chunk.isEmpty())
            break;
        const QString text = utf8(chunk);
        if (!nonAscii) {
            const auto first = std::find_if(text.begin(), text.end(),
                                            [](QChar c) { return c.unicode() >= 0x80; });
            line += int(std::count(text.begin(), first, u'\n'));
            nonAscii = first != text.end();
        }
    }
    return nonAscii && !utf8.hasError() ? line : 0;
}

LauncherFileFacts examineLauncherFile(QFile &file, const QString &path)
{
    LauncherFileFacts facts;
    facts.reading = readLauncher(file, LauncherProblems::Every);
    if (std::holds_alternative<LauncherTooLarge>(facts.reading))
        return facts;
    const auto *campaign = std::get_if<LauncherCampaign>(&facts.reading);
    if (const auto *rejection = std::get_if<LauncherRejection>(&facts.reading))
        campaign = rejection->fields ? &*rejection->fields : nullptr;
    if (campaign) {
        const QDir folder = QFileInfo(path).absoluteDir();
        facts.picture = findPicture(folder, campaign->pictureFile);
        const QString picture = QString(campaign->pictureFile).replace(u'\\', u'/');
        if (facts.picture == PictureFinding::Missing) {
            const QString found = otherCase(folder, picture);
            if (!found.isEmpty())
                facts.pictureOtherCase = OtherCase {pictureLine, campaign->pictureFile, found};
        }
        for (qsizetype i = 0; i < campaign->maps.size(); ++i) {
            const QString &map = campaign->maps.at(i).name;
            const QString found = otherCase(folder, map + QStringLiteral(".bsp"));
            if (!found.isEmpty() && !looksLikeTitle(map))
                facts.mapsOtherCase.append({mapTitleLine(i) + 1, map, found});
        }
    }
    if (file.seek(0))
        facts.unmarkedUtf8Line = firstUnmarkedUtf8Line(file);
    return facts;
}

} // namespace

QString quoted(const QString &text)
{
    QString shown = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown + u'"';
}

CheckReport reportLauncherFile(const QString &shownName, const LauncherFileFacts &facts)
{
    CheckReport report;
    if (const auto *tooLarge = std::get_if<LauncherTooLarge>(&facts.reading)) {
        report.verdict = CheckVerdict::Rejected;
        report.lines.append(shownName
                            + QStringLiteral(": rejected: too large, %1 bytes; the launcher "
                                             "leaves out files over %2 bytes (8 MiB) unread")
                                      .arg(tooLarge->size)
                                      .arg(launcherSizeLimit));
        return report;
    }
    QList<Warning> warnings;
    if (const auto *rejection = std::get_if<LauncherRejection>(&facts.reading)) {
        report.verdict = CheckVerdict::Rejected;
        const LauncherProblem first {rejection->rule, rejection->line, rejection->text};
        report.lines.append(shownName + QStringLiteral(": rejected: ") + rejectionText(first));
        // Past the end of the file, every later rule fails alike.
        bool ended = first.line.pastEnd;
        for (const LauncherProblem &problem : rejection->further) {
            if (ended)
                break;
            report.lines.append(QStringLiteral("  also: ") + rejectionText(problem));
            ended = problem.line.pastEnd;
        }
        for (const LauncherProblem &problem : QList<LauncherProblem> {first} + rejection->further) {
            const QString word = problem.text.trimmed();
            if (problem.rule == LauncherRule::KnownMode && word != problem.text
                && modeOfModeLine(word))
                warnings.append({problem.line.number,
                                 QStringLiteral("has spaces around ") + quoted(word)
                                         + QStringLiteral("; the launcher trims nothing")});
        }
        if (rejection->fields)
            warnOfFields(warnings, *rejection->fields, facts);
    } else {
        const auto &campaign = std::get<LauncherCampaign>(facts.reading);
        report.verdict = CheckVerdict::Accepted;
        report.lines.append(shownName + QStringLiteral(": accepted under ")
                            + modeRowText(campaign.mode));
        reportRows(report, campaign);
        warnOfFields(warnings, campaign, facts);
    }
    if (facts.unmarkedUtf8Line)
        warnings.append({facts.unmarkedUtf8Line,
                         QStringLiteral("holds non-ASCII text in UTF-8 without a byte-order "
                                        "mark; Windows reads such a file in its ANSI code "
                                        "page, so save it with a byte-order mark")});

    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Warning &a, const Warning &b) { return a.line < b.line; });
    for (const Warning &warning : warnings)
        report.lines.append(QStringLiteral("  warning: ") + lineText(warning.line) + u' '
                            + warning.text);
    return report;
}

CheckReport reportUndecodableName(const QByteArray &path)
{
    // The folder as text, the name's printable ASCII as it is and every other
    // byte escaped: the name is no text.
    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    QString shown = QFile::decodeName(path.left(nameStart));
    for (const char byte : path.mid(nameStart)) {
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            shown += QLatin1Char(byte);
        else
            shown += QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    }
    return {CheckVerdict::Rejected,
            {shown
             + QStringLiteral(": rejected: the name is not valid UTF-8, so the launcher cannot "
                              "open the file and leaves it out; rename it (plain ASCII names "
                              "are safest)")}};
}

CheckReport checkLauncherEntry(const QFileInfo &entry, const QString &shownName)
{
    const CheckReport missing {CheckVerdict::Skipped,
                               {shownName + QStringLiteral(": skipped: no such file")}};
    const CheckReport notRegular {
            CheckVerdict::Skipped,
            {shownName
             + QStringLiteral(": skipped: not a regular file, so the launcher does not open it")}};
    if (!entry.exists())
        return missing;
    if (!isLauncherFile(entry))
        return notRegular;
    // The entry may change between these looks and the opening.
    const QString path = entry.absoluteFilePath();
    QFile file;
    const FileOpening opening = openRegularFile(file, path);
    switch (opening.kind) {
    case FileOpening::Opened:
        return reportLauncherFile(shownName, examineLauncherFile(file, path));
    case FileOpening::Missing:
        return missing;
    case FileOpening::NotRegular:
        return notRegular;
    case FileOpening::Failed:
        return {CheckVerdict::Rejected,
                {shownName
                 + QStringLiteral(": rejected: it cannot be read (%1), so the launcher "
                                  "reads no lines from it")
                           .arg(opening.error)}};
    }
    Q_UNREACHABLE();
}
