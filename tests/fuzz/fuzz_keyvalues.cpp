// SPDX-License-Identifier: MIT
// Fuzzes the key-value reader and what is read with it: the library list, a
// mission file, the game's text file, a language name and gameinfo.txt's
// content folders.
// Beyond crashes, hangs and sanitizer faults it checks that blocks never nest
// past the limit, that a fault has its line, that the keys read, written out
// again quoted, read back the same and whole, that a filter of text keys
// leaves out those it refuses and changes nothing else, that the search order keeps
// every library, that a mission read has its modes in order with bounded
// chapter lists of launchable map names, and that no content folder leaves
// the game folder.
#include "catalogue/missionfile.h"
#include "catalogue/missionsources.h"
#include "formats/keyvalues.h"
#include "fuzzcheck.h"
#include "game/contentfolders.h"
#include "game/steamlibraries.h"

namespace {

QString quotedToken(const QString &text)
{
    QString token = text;
    token.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + token + u'"';
}

QString written(const QList<KeyValue> &keys)
{
    QString text;
    for (const KeyValue &key : keys) {
        text += quotedToken(key.key);
        text += key.isBlock ? QStringLiteral(" {\n") + written(key.block) + QStringLiteral("}\n")
                            : u' ' + quotedToken(key.value) + u'\n';
    }
    return text;
}

bool same(const QList<KeyValue> &a, const QList<KeyValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const KeyValue &x = a.at(i);
        const KeyValue &y = b.at(i);
        if (x.key != y.key || x.value != y.value || x.isBlock != y.isBlock
            || !same(x.block, y.block))
            return false;
    }
    return true;
}

// Whether a filter that keeps text keys by `keep` read `filtered` from the
// text that gave `whole`: the same keys, lines and blocks, less the text keys
// refused.
bool filteredAlike(const QList<KeyValue> &filtered, const QList<KeyValue> &whole, int level,
                   const KeyValueFilter &keep)
{
    qsizetype at = 0;
    for (const KeyValue &key : whole) {
        if (!key.isBlock && !keep(level, key.key))
            continue;
        if (at == filtered.size())
            return false;
        const KeyValue &kept = filtered.at(at++);
        if (kept.key != key.key || kept.value != key.value || kept.isBlock != key.isBlock
            || kept.line != key.line || !filteredAlike(kept.block, key.block, level + 1, keep))
            return false;
    }
    return at == filtered.size();
}

int depth(const QList<KeyValue> &keys)
{
    int deepest = 0;
    for (const KeyValue &key : keys) {
        if (key.isBlock)
            deepest = std::max(deepest, 1 + depth(key.block));
        else
            FUZZ_CHECK(key.block.isEmpty() && !key.isBlock);
    }
    return deepest;
}

void checkMission(const QByteArray &bytes)
{
    const MissionReading reading = readMission(bytes);
    if (const auto *rejected = std::get_if<MissionRejection>(&reading)) {
        FUZZ_CHECK((rejected->rule == MissionRule::SizeLimit) == (bytes.size() > missionSizeLimit));
        FUZZ_CHECK((rejected->rule == MissionRule::KeyValues)
                   == (rejected->fault != KeyValueFault::None));
        FUZZ_CHECK(rejected->rule != MissionRule::KeyValues || rejected->line >= 1);
        return;
    }
    const Mission &mission = std::get<Mission>(reading);
    FUZZ_CHECK(!mission.name.isEmpty());
    FUZZ_CHECK(!mission.modes.isEmpty());
    for (qsizetype i = 0; i < mission.modes.size(); ++i) {
        const MissionMode &mode = mission.modes.at(i);
        FUZZ_CHECK(i == 0 || int(mission.modes.at(i - 1).mode) < int(mode.mode));
        FUZZ_CHECK(!mode.chapters.isEmpty() && mode.chapters.size() <= missionChapterLimit);
        for (const MissionChapter &chapter : mode.chapters)
            FUZZ_CHECK(isLaunchableMapName(chapter.map) && chapter.line >= 1);
    }
    const TextTokens tokens = readTextTokens(bytes);
    FUZZ_CHECK(!missionTitle(mission, tokens).isEmpty());
    for (const MissionMode &mode : mission.modes) {
        for (const MissionChapter &chapter : mode.chapters)
            FUZZ_CHECK(!chapterTitle(chapter, tokens).isEmpty());
    }
}

void checkTextTokens(const QByteArray &bytes)
{
    const TextTokens tokens = readTextTokens(bytes);
    FUZZ_CHECK(tokens.texts.isEmpty()
               || (tokens.problem != TextTokensProblem::SizeLimit
                   && tokens.problem != TextTokensProblem::NotText
                   && tokens.problem != TextTokensProblem::NoTokens));
    FUZZ_CHECK((tokens.problem == TextTokensProblem::KeyValues) == (tokens.line >= 1));
    QSet<QString> wanted {QStringLiteral("quorvane-fuzz-absent")};
    for (auto it = tokens.texts.cbegin(); it != tokens.texts.cend(); ++it) {
        FUZZ_CHECK(it.key() == it.key().toCaseFolded());
        // Text throughout: no lone surrogate, and from UTF-8 no NUL.
        FUZZ_CHECK(it.key().isValidUtf16() && it->isValidUtf16());
        FUZZ_CHECK(!tokens.utf8 || !it->contains(QChar(0)));
        if (it.key().size() % 2 == 0)
            wanted.insert(it.key());
    }
    // Only the wanted ones, read as all are.
    const TextTokens some = readTextTokens(bytes, wanted);
    FUZZ_CHECK(some.problem == tokens.problem && some.line == tokens.line);
    FUZZ_CHECK(some.texts.size() == qsizetype(wanted.size()) - 1);
    for (auto it = some.texts.cbegin(); it != some.texts.cend(); ++it)
        FUZZ_CHECK(wanted.contains(it.key()) && tokens.texts.value(it.key()) == it.value());
}

void checkContentFolders(const QByteArray &bytes)
{
    const QStringList folders = contentFolders(bytes);
    FUZZ_CHECK(folders.contains(QStringLiteral("left4dead"), Qt::CaseInsensitive));
    for (const QString &folder : folders) {
        FUZZ_CHECK(!folder.isEmpty() && !folder.startsWith(u'/') && !folder.contains(u':')
                   && !folder.contains(u'\\'));
        FUZZ_CHECK(!folder.split(u'/').contains(QStringLiteral("..")));
        FUZZ_CHECK(contentFolderOfSearchPath(folder) == folder);
    }
}

// A value accepted as a language, as a manifest or registry.vdf may hold
// any, is a short run of lower-case ASCII letters, so that the texts' file
// name it makes stays in resource/.
void checkLanguageNames(const QList<KeyValue> &keys)
{
    for (const KeyValue &key : keys) {
        checkLanguageNames(key.block);
        const std::optional<QString> name = acceptedLanguageName(key.value);
        if (!name)
            continue;
        FUZZ_CHECK(!name->isEmpty() && name->size() <= languageNameLimit
                   && *name == key.value.toLower());
        FUZZ_CHECK(std::all_of(name->begin(), name->end(),
                               [](QChar c) { return c >= u'a' && c <= u'z'; }));
        FUZZ_CHECK(gameTextsPath(*name).count(u'/') == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const KeyValueReading reading = parseKeyValues(text);
    FUZZ_CHECK(depth(reading.keys) <= keyValueDepthLimit);
    FUZZ_CHECK(reading.complete == (reading.fault == KeyValueFault::None));
    FUZZ_CHECK(reading.complete == (reading.faultLine == 0));
    FUZZ_CHECK(reading.faultLine <= text.count(u'\n') + 1);

    const KeyValueFilter keep
            = [](int level, QStringView key) { return (level + key.size()) % 2 == 0; };
    const KeyValueReading filtered = parseKeyValues(text, keep);
    FUZZ_CHECK(filtered.complete == reading.complete && filtered.fault == reading.fault
               && filtered.faultLine == reading.faultLine);
    FUZZ_CHECK(filteredAlike(filtered.keys, reading.keys, 0, keep));

    const KeyValueReading again = parseKeyValues(written(reading.keys));
    FUZZ_CHECK(again.complete);
    FUZZ_CHECK(same(again.keys, reading.keys));

    const QList<SteamLibrary> libraries = listedSteamLibraries(reading.keys);
    const QList<SteamLibrary> ordered = librarySearchOrder(libraries);
    FUZZ_CHECK(ordered.size() == libraries.size());
    qsizetype listing = 0;
    for (const SteamLibrary &library : libraries)
        listing += library.listsGame;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        FUZZ_CHECK(ordered.at(i).listsGame == (i < listing));
        checkLibraryPath(ordered.at(i).path);
    }

    checkLanguageNames(reading.keys);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkMission(bytes);
    checkTextTokens(bytes);
    checkContentFolders(bytes);
    return 0;
}
