// SPDX-License-Identifier: MIT
#ifndef QUORVANE_GAMECHECK_H
#define QUORVANE_GAMECHECK_H

#include "game/gamefolder.h"
#include "game/gamelanguage.h"

#include <QStringList>

class QTextStream;

// The lines of `quorvane-check --game` for a search: every place looked at,
// in order, with what was found there or why it was passed over; then the
// game folder and maps folder, and where the game is a Windows program on a
// system without a registry, what Launch starts; or "Left 4 Dead not found!".
QStringList gameSearchLines(const GameSearch &search, const ProgramLookup &findProgram);

// The lines of `quorvane-check --game` for the game's language: each place
// read, with what it held, then the language and where it came from.
QStringList gameLanguageLines(const GameLanguage &language);

// Runs the search as Quorvane does and prints its lines. Gives the exit
// status: 0 when the game is found, 1 when not.
int runGameCheck(QTextStream &out);

#endif
