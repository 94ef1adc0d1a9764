// SPDX-License-Identifier: MIT
#include "missionfile.h"

#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <optional>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The first line of `bytes` that is not UTF-8, or 0. A line end never falls
// inside a UTF-8 sequence, so each line is decoded on its own.
int firstLineNotUtf8(QByteArrayView bytes)
{
    int line = 1;
    for (qsizetype start = 0; start <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return line;
        start = end + 1;
    }
    return 0;
}

struct DecodedText
{
    QString text;
    std::optional<MissionWarning> warning;
};

DecodedText decodeMission(QByteArrayView bytes)
{
    DecodedText decoded;
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    if (littleEndian || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        decoded.text = decoder(bytes.sliced(2));
        decoded.warning = MissionWarning {MissionWarningKind::Utf16, 0, {}, {}};
        return decoded;
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded.text = decoder(bytes);
    if (decoder.hasError())
        decoded.warning
                = MissionWarning {MissionWarningKind::NotUtf8, firstLineNotUtf8(bytes), {}, {}};
    return decoded;
}

// The chapter number that a key of a mode's block stands for, as the game
// looks chapters up by "1", "2", …; -1 for any other key ("01", "+1", "x").
int chapterNumber(QStringView key)
{
    if (key.isEmpty() || key.size() > 9 || key.at(0) == u'0')
        return -1;
    int number = 0;
    for (const QChar c : key) {
        if (!isAsciiDigit(c))
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString textOf(const QList<KeyValue> &keys, QStringView name)
{
    const KeyValue *key = findKey(keys, name);
    return key && !key->isBlock ? key->value : QString();
}

const KeyValue *blockOf(const QList<KeyValue> &keys, QStringView name)
{
    const KeyValue *key = findKey(keys, name);
    return key && key->isBlock ? key : nullptr;
}

MissionRejection rejection(MissionRule rule, int line)
{
    MissionRejection rejected;
    rejected.rule = rule;
    rejected.line = line;
    return rejected;
}

MissionRejection chapterRejection(MissionRule rule, CampaignMode mode, int chapter, int line,
                                  const QString &map = {})
{
    MissionRejection rejected = rejection(rule, line);
    rejected.mode = mode;
    rejected.chapter = chapter;
    rejected.text = map;
    return rejected;
}

// Reads one mode's chapters into `chapters`; a rejection when one of them is
// not playable or there are too many.
std::optional<MissionRejection> readChapters(const KeyValue &block, CampaignMode mode,
                                             QList<MissionChapter> &chapters,
                                             QList<MissionWarning> &warnings)
{
    QHash<int, const KeyValue *> numbered;
    for (const KeyValue &key : block.block) {
        const int number = chapterNumber(key.key);
        if (number < 0)
            warnings.append({MissionWarningKind::ChapterKeyNotNumber, key.line, mode, key.key});
        else if (numbered.contains(number))
            warnings.append({MissionWarningKind::ChapterTwice, key.line, mode, key.key});
        else
            numbered.insert(number, &key);
    }
    for (int number = 1; numbered.contains(number); ++number) {
        if (number > missionChapterLimit)
            return chapterRejection(MissionRule::ChapterLimit, mode, 0, block.line);
        const KeyValue &chapter = *numbered.value(number);
        const QString map = chapter.isBlock ? textOf(chapter.block, u"Map") : QString();
        if (map.trimmed().isEmpty())
            return chapterRejection(MissionRule::ChapterMap, mode, number, chapter.line);
        if (!isLaunchableMapName(map))
            return chapterRejection(MissionRule::MapName, mode, number, chapter.line, map);
        chapters.append({map, textOf(chapter.block, u"DisplayName"),
                         textOf(chapter.block, u"Image"), chapter.line});
    }
    // Only numbers past the ones read remain: they come after a gap.
    int firstUnread = 0;
    for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
        if (it.key() > chapters.size() && (firstUnread == 0 || it.key() < firstUnread))
            firstUnread = it.key();
    }
    if (firstUnread > 0) {
        const KeyValue &chapter = *numbered.value(firstUnread);
        warnings.append({MissionWarningKind::ChapterAfterGap, chapter.line, mode, chapter.key});
    }
    if (chapters.isEmpty())
        warnings.append({MissionWarningKind::ModeWithoutChapterOne, block.line, mode, block.key});
    return std::nullopt;
}

// The text `value` shows: a #token's text, or the text as written; none for
// an empty one or a token not found.
std::optional<QString> shownText(const QString &value, const TextTokens &tokens)
{
    if (!value.startsWith(u'#'))
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    const auto found = tokens.texts.constFind(foldedTokenName(QStringView(value).sliced(1)));
    if (found == tokens.texts.cend() || found->isEmpty())
        return std::nullopt;
    return *found;
}

} // namespace

bool isLaunchableMapName(QStringView map)
{
    return !map.isEmpty() && std::none_of(map.begin(), map.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c == u'"' || c == u';'
                || c == QChar::ReplacementCharacter;
    });
}

MissionReading readMission(const QByteArray &bytes)
{
    if (bytes.size() > missionSizeLimit) {
        MissionRejection rejected = rejection(MissionRule::SizeLimit, 0);
        rejected.size = bytes.size();
        return rejected;
    }
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0 && !utf16)
        return rejection(MissionRule::NotText, int(bytes.left(nul).count('\n')) + 1);

    const DecodedText decoded = decodeMission(bytes);
    const KeyValueReading reading = parseKeyValues(decoded.text);
    if (!reading.complete) {
        MissionRejection rejected = rejection(MissionRule::KeyValues, reading.faultLine);
        rejected.fault = reading.fault;
        return rejected;
    }
    const KeyValue *root = blockOf(reading.keys, u"mission");
    if (!root)
        return rejection(MissionRule::MissionBlock, 0);

    Mission mission;
    if (decoded.warning)
        mission.warnings.append(*decoded.warning);
    const QList<KeyValue> &keys = root->block;
    mission.name = textOf(keys, u"Name");
    if (mission.name.isEmpty())
        return rejection(MissionRule::Name, root->line);
    mission.version = textOf(keys, u"Version");
    mission.displayTitle = textOf(keys, u"DisplayTitle");
    mission.description = textOf(keys, u"Description");
    mission.author = textOf(keys, u"Author");
    mission.website = textOf(keys, u"Website");
    if (const KeyValue *poster = blockOf(keys, u"poster"))
        mission.posterImage = textOf(poster->block, u"posterImage");

    // The pages ask for letters and digits in Name, digits in Version: the
    // game's matchmaking compares them.
    const KeyValue *name = findKey(keys, u"Name");
    if (!std::all_of(mission.name.begin(), mission.name.end(), isAsciiLetterOrDigit))
        mission.warnings.append(
                {MissionWarningKind::NameNotLettersAndDigits, name->line, {}, mission.name});
    if (mission.version.isEmpty()
        || !std::all_of(mission.version.begin(), mission.version.end(), isAsciiDigit)) {
        const KeyValue *version = findKey(keys, u"Version");
        mission.warnings.append({MissionWarningKind::VersionNotDigits,
                                 version ? version->line : root->line,
                                 {},
                                 mission.version});
    }

    const KeyValue *modes = blockOf(keys, u"modes");
    if (!modes)
        return rejection(MissionRule::Modes, root->line);
    for (const CampaignMode mode :
         {CampaignMode::Cooperative, CampaignMode::Versus, CampaignMode::Survival}) {
        const KeyValue *block = blockOf(modes->block, gameModeWord(mode));
        if (!block)
            continue;
        MissionMode read {mode, {}};
        if (auto rejected = readChapters(*block, mode, read.chapters, mission.warnings))
            return *rejected;
        if (!read.chapters.isEmpty())
            mission.modes.append(std::move(read));
    }
    if (mission.modes.isEmpty())
        return rejection(MissionRule::PlayableMode, modes->line);
    return mission;
}

namespace {

// Folds `name` as foldedTokenName does into `folded`, whose room is reused.
void foldTokenName(QStringView name, QString &folded)
{
    // Token names are ASCII as a rule, and the English texts hold thousands:
    // folding ASCII needs no look in the Unicode tables.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
        folded = name.toString().toCaseFolded();
        return;
    }
    folded.resize(name.size());
    std::transform(name.begin(), name.end(), folded.begin(), [](QChar c) {
        return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    });
}

TextTokens readTokens(const QByteArray &bytes, const QSet<QString> *wanted)
{
    TextTokens tokens;
    if (bytes.size() > textTokensSizeLimit) {
        tokens.problem = TextTokensProblem::SizeLimit;
        return tokens;
    }
    QString decoded;
    QStringView text;
    if (bytes.startsWith("\xff\xfe")) {
        // Read in place where the bytes are UTF-16 as this machine holds it,
        // of its order and aligned: Qt's decoder takes code units as they are
        // too, at the cost of a copy of 300 KB.
        const QByteArrayView utf16 = QByteArrayView(bytes).sliced(2);
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian
            && quintptr(utf16.data()) % alignof(char16_t) == 0) {
            text = QStringView(reinterpret_cast<const char16_t *>(utf16.data()), utf16.size() / 2);
            // The decoder drops a byte-order mark again at the start.
            if (text.startsWith(u'\uFEFF'))
                text = text.sliced(1);
        } else {
            decoded = QStringDecoder(QStringDecoder::Utf16LE)(utf16);
            text = decoded;
        }
        // A lone surrogate stands for no character.
        if (!text.isValidUtf16()) {
            tokens.problem = TextTokensProblem::NotText;
            return tokens;
        }
    } else {
        // Without the mark, UTF-8 and nothing else: UTF-16 without it holds
        // NUL bytes, and bytes of another encoding are seldom valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        decoded = utf8(bytes);
        if (utf8.hasError() || bytes.isEmpty() || bytes.contains('\0')) {
            tokens.problem = TextTokensProblem::NotText;
            return tokens;
        }
        text = decoded;
        tokens.utf8 = true;
    }
    // Only the wanted tokens are kept: the game's texts hold thousands.
    QString folded;
    const auto keep = [wanted, &folded](int depth, QStringView key) {
        if (depth != 2)
            return true;
        foldTokenName(key, folded);
        return wanted->contains(folded);
    };
    const KeyValueReading reading = parseKeyValues(text, wanted ? KeyValueFilter(keep) : nullptr);
    if (!reading.complete) {
        tokens.problem = TextTokensProblem::KeyValues;
        tokens.fault = reading.fault;
        tokens.line = reading.faultLine;
    }
    const KeyValue *lang = blockOf(reading.keys, u"lang");
    const KeyValue *block = lang ? blockOf(lang->block, u"Tokens") : nullptr;
    if (!block) {
        if (tokens.problem == TextTokensProblem::None)
            tokens.problem = TextTokensProblem::NoTokens;
        return tokens;
    }
    for (const KeyValue &token : block->block) {
        if (token.isBlock || token.key.startsWith(u"[english]", Qt::CaseInsensitive))
            continue;
        // The filter has left only the wanted tokens.
        tokens.texts.insert(foldedTokenName(token.key), token.value);
    }
    return tokens;
}

} // namespace

QString foldedTokenName(QStringView name)
{
    QString folded;
    foldTokenName(name, folded);
    return folded;
}

TextTokens readTextTokens(const QByteArray &bytes)
{
    return readTokens(bytes, nullptr);
}

TextTokens readTextTokens(const QByteArray &bytes, const QSet<QString> &wanted)
{
    return readTokens(bytes, &wanted);
}

TextTokens withEnglishBehind(const TextTokens &language, const TextTokens &english)
{
    TextTokens shown = english;
    for (auto it = language.texts.cbegin(); it != language.texts.cend(); ++it) {
        if (!it->isEmpty())
            shown.texts.insert(it.key(), *it);
    }
    return shown;
}

QString missionTitle(const Mission &mission, const TextTokens &tokens)
{
    return shownText(mission.displayTitle, tokens).value_or(mission.name);
}

QString chapterTitle(const MissionChapter &chapter, const TextTokens &tokens)
{
    return shownText(chapter.displayName, tokens).value_or(chapter.map);
}
