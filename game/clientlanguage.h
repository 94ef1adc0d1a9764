// SPDX-License-Identifier: MIT
#ifndef QUORVANE_CLIENTLANGUAGE_H
#define QUORVANE_CLIENTLANGUAGE_H

#include "game/gamelanguage.h"

// Looks up the Steam client's own language for the game that `search` found,
// taking each place read into `language` (takeLanguageStep) until one
// decides it. On Windows the registry key's value Language; elsewhere
// registry.vdf ("Registry" / "HKCU" / "Software" / "Valve" / "Steam" /
// "language") in the Steam root where the game was found, then in the
// client's .steam folder, where the Steam client on Linux keeps it.
void lookUpClientLanguage(const GameSearch &search, GameLanguage &language);

#endif
