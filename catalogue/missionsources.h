// SPDX-License-Identifier: MIT
#ifndef QUORVANE_MISSIONSOURCES_H
#define QUORVANE_MISSIONSOURCES_H

#include "catalogue/missionfile.h"
#include "formats/vpk.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Besides launcher files, the game describes its campaigns in mission files
// (missionfile.h), found in the game folder in these sources, in this order:
//
// - for each content folder that left4dead/gameinfo.txt lists, in its search
//   order (game/contentfolders.h): the mission files in its own pack
//   pak01_dir.vpk (their data in the numbered archives pak01_000.vpk, ...
//   beside it), then its loose missions/*.txt: the game's own campaigns;
// - every pack left4dead/addons/*.vpk: the add-ons, one campaign each as a
//   rule, several in a collection; a pack in parts, <stem>_dir.vpk with its
//   numbered archives <stem>_000.vpk, ..., is one.
//
// Names of folders and files are matched regardless of letter case, as the
// game on Windows matches them. The pages document no file in which
// Left 4 Dead keeps add-ons switched off (addonlist.txt is Left 4 Dead 2's),
// so every pack counts.
//
// Nothing outside the game folder is read: content folders that would leave
// it are refused (contentFolderOfSearchPath), loose files are found by
// listing their folder, a name inside a pack never becomes a path, and only
// regular files are opened (openRegularFile, which never blocks).

// The most mission files one source gives. An add-on has one, a collection a
// few, the game's own pack seven; a source with more keeps the first in name
// order, so that a pack of thousands of small files costs no more to read at
// start-up than 32 files of at most missionSizeLimit bytes each.
inline constexpr int missionFilesPerSource = 32;

// Steam's name of the language the game shows when no other is chosen.
inline constexpr char16_t englishLanguage[] = u"english";

// Steam's language names are short words ("english", "schinese", "koreana",
// "brazilian", "latam"); the longest is ten letters.
inline constexpr qsizetype languageNameLimit = 32;

// A language's name comes from a file and becomes part of a file's name:
// only 1 to languageNameLimit ASCII letters are one, given in lower case as
// Steam writes them (compared without regard to case). Nothing for any other
// text.
std::optional<QString> acceptedLanguageName(QStringView value);

// Where a content folder holds the game's texts in `language`, an accepted
// name: resource/left4dead_<language>.txt.
QString gameTextsPath(const QString &language);

enum class MissionSourceKind {
    GamePack, // a content folder's pak01_dir.vpk
    GameFolder, // a content folder's missions folder
    AddonPack, // left4dead/addons/*.vpk
};

// How one mission file of a source was read.
struct MissionFileReading
{
    QString path; // "missions/name.txt", as the pack or the listing spells it
    MissionReading reading; // meaningful only when `unreadable` and `readBefore` are empty
    QString unreadable; // why its bytes could not be read
    // Of the game's own sources: the source whose mission file of the same
    // name counts instead, an earlier one. The game finds a path once along
    // its search path; which of two copies in one content folder it takes
    // the pages do not say, and the catalogue takes the pack's.
    QString readBefore;
};

struct MissionSource
{
    MissionSourceKind kind = MissionSourceKind::AddonPack;
    QString contentFolder; // relative to the game folder: "left4dead", "left4dead_dlc3"
    // Paths below the game folder's path, relative when it is:
    QString contentPath; // the content folder (left4dead for an add-on)
    QString path; // the pack file, or the missions folder
    bool found = false; // the pack file or the folder is there
    // A pack's directory (missions/ and the folders asked for), or why it
    // was not read.
    VpkReadResult pack;
    QList<MissionFileReading> missions; // by path, letter case ignored
    int missionsLeftOut = 0; // past missionFilesPerSource
};

// Where the game's texts in one language were found and what they hold.
struct GameTexts
{
    QString language; // the accepted name
    QString pack; // the pack that holds them; empty for a loose file
    QString path; // the loose file, or gameTextsPath inside `pack`; empty when none is there
    QString unreadable; // why its bytes could not be read
    TextTokens tokens;
};

// What the game folder holds beside launcher files.
struct GameContent
{
    bool gameInfoRead = false; // left4dead/gameinfo.txt was there and read
    QStringList contentFolders; // in search order, relative to the game folder
    // The game's own sources in search order (each content folder that is
    // there: its pack, then its missions folder), then the add-ons by file
    // name, letter case ignored. A content folder that is missing gives none.
    QList<MissionSource> sources;
    QString addonsFolder; // empty when left4dead/addons is not there
    // The texts of the game's language; unread (its path empty) when that is
    // English, whose texts are `englishTexts`.
    GameTexts languageTexts;
    GameTexts englishTexts;
    // What the titles are looked up in: the language's texts, and English
    // for a token they lack (withEnglishBehind).
    TextTokens titleTokens;
};

// Which entries of a pack's directory are kept: those of missions/ (and of
// resource/ in the game's own packs), as the catalogue needs them; or all,
// for quorvane-check's look at maps/ and at names that are not safe.
enum class PackEntries { Missions, All };

// Reads the mission sources of the game in `gameDir`, with the texts of
// `language` (English when it is not an accepted name).
GameContent readGameContent(const QDir &gameDir, PackEntries entries = PackEntries::Missions,
                            const QString &language = QString::fromUtf16(englishLanguage));

// Reads one pack as an add-on.
MissionSource readAddonPack(const QString &packPath, PackEntries entries = PackEntries::Missions);

// Reads one loose mission file.
MissionFileReading readLooseMission(const QString &path);

// A campaign that a mission file gives the catalogue.
struct CatalogueMission
{
    Mission mission;
    QString title; // as shown: missionTitle
    QList<QStringList> chapterTitles; // as shown (chapterTitle), for each of mission.modes
    bool addon = false;
    // Paths below the game folder's path, relative when it is:
    QString pack; // the pack that holds the mission file; empty for a loose one
    QString contentFolder; // of the game's source; left4dead for an add-on
    QString file; // "missions/name.txt"
};

// The campaigns that the catalogue lists after the launcher files': the
// game's own, then the add-ons; within each, by shown title with letter case
// ignored (compared code by code, not by the rules of a locale), then by the
// pack's file name and the mission file's path, the same way.
QList<CatalogueMission> catalogueMissions(const GameContent &content);

#endif
