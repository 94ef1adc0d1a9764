// SPDX-License-Identifier: MIT
#ifndef QUORVANE_STARTGAME_H
#define QUORVANE_STARTGAME_H

#include "game/steamlaunch.h"

#include <optional>

// How Launch starts the game `program` with `arguments`: the program itself;
// on a system without Windows programs, a Windows one through the Steam
// client (`client` first, see steamLaunchCall). Nothing when that client is
// not found.
std::optional<ProgramCall> gameStartCall(const QString &program, std::optional<SteamClient> client,
                                         const ProgramLookup &findProgram,
                                         const QStringList &arguments);

// Starts `call` once by its program's absolute path, off our standard
// streams, in our working folder and environment, and tells the caller
// nothing of how it went: the caller ends the program next. On Unix the
// program runs in a session of its own and is executed once we have ended; on
// Windows the call waits at most a second for the start, and a start that
// failed is written to standard error after gameStartFailure.
void startGame(const ProgramCall &call);

#ifdef Q_OS_UNIX
// The path by which startGame starts `program`: made absolute from
// `workingFolder` when relative, then cleaned of ".", ".." and doubled
// separators by its text alone, as QDir's absolute file path is. Bytes, not
// text: a folder's name need not be valid UTF-8.
QByteArray absoluteProgramPath(const QByteArray &workingFolder, const QByteArray &program);
#endif

inline constexpr char gameStartFailure[] = "the game could not be started: ";

#endif
