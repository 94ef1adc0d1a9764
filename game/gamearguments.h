#ifndef QUORVANE_GAMEARGUMENTS_H
#define QUORVANE_GAMEARGUMENTS_H

#include <QString>
#include <QStringList>

enum class Difficulty { Easy, Normal, Advanced, Impossible };

// Random lets the game choose: the command line then names no character.
enum class Character { Random, Bill, Francis, Louis, Zoey, Infected };

// The game's console command line for one launch: `mapName` is passed
// unchanged, `modeRowText` is the text of the launch row's mode row
// ("Cooperative" and "Versus" have their own mode, any other text is
// survival).
QStringList gameArguments(const QString &mapName, const QString &modeRowText, Difficulty difficulty,
                          Character character);

#endif
