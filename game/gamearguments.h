// SPDX-License-Identifier: MIT
#ifndef QUORVANE_GAMEARGUMENTS_H
#define QUORVANE_GAMEARGUMENTS_H

#include "catalogue/launcherformat.h"

#include <QString>
#include <QStringList>

enum class Difficulty { Easy, Normal, Advanced, Impossible };

// Random lets the game choose: the command line then names no character.
enum class Character { Random, Bill, Francis, Louis, Zoey, Infected };

// The game's console command line for one launch; `mapName` is passed
// unchanged.
QStringList gameArguments(const QString &mapName, CampaignMode mode, Difficulty difficulty,
                          Character character);

#endif
