// SPDX-License-Identifier: MIT
#ifndef QUORVANE_MISSIONCHECK_H
#define QUORVANE_MISSIONCHECK_H

#include "checkreport.h"

#include "catalogue/missionsources.h"

#include <QDir>
#include <QStringList>

// Why a mission file is left out, in words.
QString missionRejectionText(const MissionRejection &rejection);

// What the game would trip on in an accepted mission file, in words.
QString missionWarningText(const MissionWarning &warning);

// The report on one mission file, its lines indented by `indent`: accepted
// with the rows it adds under each mode row, or why it is left out; then
// warnings. Titles are looked up in `tokens`. With `pack`, the directory of
// the add-on that holds it, each chapter's maps/<Map>.bsp is looked for there.
CheckReport reportMission(const QString &shownName, const MissionFileReading &file,
                          const TextTokens &tokens, const VpkDirectory *pack,
                          const QString &indent = {});

// Reads the add-on pack at `path` as the catalogue does and reports on it and
// on each of its mission files.
CheckReport checkPackFile(const QString &path, const QString &shownName);

// Reads the mission file at `path` as the catalogue reads a loose one.
CheckReport checkMissionFile(const QString &path, const QString &shownName);

// The lines that say what each source of the game folder gave, a line a
// mission file: the content folders, the game's texts (its language's, then
// English), each pack and
// missions folder. For `quorvane-check --game`.
QStringList gameSourceLines(const GameContent &content);

// The reports on every source of the game folder but its launcher files, in
// the catalogue's order: each game pack, missions folder and add-on pack
// with each of its mission files in full; the first lines tell the content
// folders and the game's texts.
QList<CheckReport> checkGameSources(const GameContent &content);

#endif
