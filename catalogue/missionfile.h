// SPDX-License-Identifier: MIT
#ifndef QUORVANE_MISSIONFILE_H
#define QUORVANE_MISSIONFILE_H

#include "catalogue/launcherformat.h"
#include "formats/keyvalues.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <variant>

// A mission file describes one campaign to the game, its own or an add-on's,
// in Valve's key-value text (Valve Developer Community, "L4D2 Mission Files"
// and "List of L4D missions files"):
//
//   "mission"
//   {
//       "Name" "Hospital"   "Version" "1"   "Author" "…"   "Website" "…"
//       "DisplayTitle" "#L4D360UI_Campaign_Hospital"   "Description" "…"
//       "poster" { "posterImage" "LoadingScreen_NoMercy" }
//       "modes"
//       {
//           "coop" { "1" { "Map" "l4d_hospital01_apartment" "DisplayName" "#…" "Image" "…" }
//                    "2" { … } }
//           "versus" { … }   "survival" { … }
//       }
//   }
//
// Keys ignore letter case; of keys written twice the first counts, as a
// look-up by name finds it. Modes other than coop, versus and survival
// (scavenge, realism) are not this game's and are ignored. A #base or
// #include line, which the pages name as macros (Valve Developer Community,
// "KeyValues": #include reported not to work), is a key like another and is
// not followed: no name in a downloaded file makes another file read.

// Valve's own mission files take a few KiB; a larger file is left out unread.
inline constexpr qsizetype missionSizeLimit = 1 << 20;

// The game's campaigns have five chapters at most; a mode with more than this
// is no campaign anyone plays through, and the catalogue's rows stay bounded.
inline constexpr int missionChapterLimit = 100;

struct MissionChapter
{
    QString map; // the name the game's map command takes: never empty
    QString displayName; // as written: a #token, a text, or empty
    QString image;
    int line = 0; // the line of the chapter's key
};

// One mode's chapters, numbered "1", "2", … in the file and listed in that
// order. The game looks chapters up by number; the pages show them numbered
// from 1 without gaps and say nothing of a gap, so reading stops at the first
// number missing, with a warning that names the chapters left unread.
struct MissionMode
{
    CampaignMode mode = CampaignMode::Cooperative;
    QList<MissionChapter> chapters; // at least one
};

// What the game would trip on, or what is not read, in a mission file that is
// otherwise accepted.
enum class MissionWarningKind {
    Utf16, // saved as UTF-16: key-value files are UTF-8 text
    NotUtf8, // bytes that are not UTF-8, shown as U+FFFD; `line` is the first such
    NameNotLettersAndDigits, // Name holds more than A-Z, a-z and 0-9 (`text`)
    VersionNotDigits, // Version missing, or holding more than 0-9 (`text`)
    ModeWithoutChapterOne, // a mode's block has no chapter "1": the mode is left out
    ChapterKeyNotNumber, // a key of a mode's block that no chapter number is (`text`)
    ChapterTwice, // a chapter number written twice (`text`): the first counts
    ChapterAfterGap, // chapter `text` comes after a missing number: it and later ones are not read
};

struct MissionWarning
{
    MissionWarningKind kind = MissionWarningKind::Utf16;
    int line = 0; // 0 where no line applies
    CampaignMode mode = CampaignMode::Cooperative; // for the mode and chapter warnings
    QString text;
};

struct Mission
{
    QString name; // never empty
    QString version;
    QString displayTitle; // as written: a #token, a text, or empty
    QString description;
    QString author;
    QString website;
    QString posterImage; // the poster block's posterImage
    QList<MissionMode> modes; // in the order coop, versus, survival; at least one
    QList<MissionWarning> warnings;
};

// Why a mission file is left out.
enum class MissionRule {
    SizeLimit, // larger than missionSizeLimit (`size`)
    NotText, // a NUL byte (`line`): UTF-16 without a byte-order mark, or no text at all
    KeyValues, // not well-formed key-value text: `fault` at `line`
    MissionBlock, // no "mission" block at the top level
    Name, // no Name, or an empty one: the game tells campaigns apart by it
    Modes, // no "modes" block
    PlayableMode, // no coop, versus or survival block with a chapter "1"
    ChapterMap, // chapter `chapter` of `mode` has no Map, or an empty one
    MapName, // chapter `chapter` of `mode` has a Map (`text`) that no command line can carry
    ChapterLimit, // `mode` has more than missionChapterLimit chapters
};

struct MissionRejection
{
    MissionRule rule = MissionRule::SizeLimit;
    int line = 0; // 0 where no line applies
    KeyValueFault fault = KeyValueFault::None;
    CampaignMode mode = CampaignMode::Cooperative;
    int chapter = 0;
    QString text;
    qsizetype size = 0;
};

using MissionReading = std::variant<Mission, MissionRejection>;

// Reads a mission file's bytes. They are UTF-8 (a UTF-8 byte-order mark is
// skipped; bytes that are not UTF-8 become U+FFFD, with a warning), or UTF-16
// when a byte-order mark says so (read, with a warning: the pages ask for
// UTF-8 key-value files, and the game's menus may not show it).
MissionReading readMission(const QByteArray &bytes);

// Whether `map` can reach the game's map command intact: no space, control
// character, quote or semicolon (which would start another console command),
// and nothing that was not UTF-8.
bool isLaunchableMapName(QStringView map);

// The game's texts in one language, resource/left4dead_<language>.txt: UTF-16
// LE with a byte-order mark as the game ships them (a translation made by hand
// is often UTF-8), "lang" { "Language" "English" "Tokens" { "NAME" "text" … } }.
// Tokens ignore letter case; a key starting with "[english]" is a translator's
// note, not a token; of a token written twice the later text counts, as each
// one added replaces the one before. (Alien Swarm: Reactive Drop's "language"
// page on the game's localization files.)
inline constexpr qsizetype textTokensSizeLimit = 8 << 20;

enum class TextTokensProblem {
    None,
    SizeLimit, // larger than textTokensSizeLimit: nothing read
    // Neither UTF-16 LE after its byte-order mark nor UTF-8, or not text
    // throughout (a NUL in UTF-8, a lone surrogate, bytes that are not
    // UTF-8): nothing read, so that no title shows what is not text.
    NotText,
    KeyValues, // a fault at `line`: the tokens before it are kept
    NoTokens, // no "lang" block with a "Tokens" block
};

struct TextTokens
{
    QHash<QString, QString> texts; // by the token's name, case-folded
    TextTokensProblem problem = TextTokensProblem::None;
    KeyValueFault fault = KeyValueFault::None;
    int line = 0;
    bool utf8 = false; // read as UTF-8, there being no UTF-16 byte-order mark
};

TextTokens readTextTokens(const QByteArray &bytes);

// The same, keeping only the tokens named in `wanted` (case-folded names).
TextTokens readTextTokens(const QByteArray &bytes, const QSet<QString> &wanted);

// A token's name as TextTokens keys it: case-folded.
QString foldedTokenName(QStringView name);

// The texts titles are looked up in: those of `language`, and for a token it
// lacks or leaves empty, the English one's.
TextTokens withEnglishBehind(const TextTokens &language, const TextTokens &english);

// The title a campaign is shown by: its DisplayTitle, a #token looked up in
// `tokens`; the Name when there is no title or its token is not found.
QString missionTitle(const Mission &mission, const TextTokens &tokens);

// The title a chapter is shown by: its DisplayName, looked up the same way;
// the map name when there is none or its token is not found.
QString chapterTitle(const MissionChapter &chapter, const TextTokens &tokens);

#endif
