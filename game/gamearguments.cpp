// SPDX-License-Identifier: MIT
#include "gamearguments.h"

static QString difficultyWord(Difficulty difficulty)
{
    switch (difficulty) {
    case Difficulty::Easy:
        return QStringLiteral("easy");
    case Difficulty::Normal:
        return QStringLiteral("normal");
    case Difficulty::Advanced:
        return QStringLiteral("hard");
    case Difficulty::Impossible:
        break;
    }
    return QStringLiteral("impossible");
}

// Each survivor's word is one argument, the space inside it.
static QString characterWord(Character character)
{
    switch (character) {
    case Character::Random:
        return QString();
    case Character::Bill:
        return QStringLiteral("Survivor Bill");
    case Character::Francis:
        return QStringLiteral("Survivor Francis");
    case Character::Louis:
        return QStringLiteral("Survivor Louis");
    case Character::Zoey:
        return QStringLiteral("Survivor Zoey");
    case Character::Infected:
        break;
    }
    return QStringLiteral("Infected");
}

QStringList gameArguments(const QString &mapName, CampaignMode mode, Difficulty difficulty,
                          Character character)
{
    QStringList arguments = {
            QStringLiteral("-game"),
            QStringLiteral("left4dead"),
            QStringLiteral("-console"),
            QStringLiteral("-novid"),
            QStringLiteral("+mp_disable_autokick"),
            QStringLiteral("1"),
            QStringLiteral("+z_difficulty"),
            difficultyWord(difficulty),
            QStringLiteral("+mp_gamemode"),
            gameModeWord(mode),
            QStringLiteral("+map"),
            mapName,
    };
    if (character != Character::Random)
        arguments << QStringLiteral("+team_desired") << characterWord(character);
    return arguments;
}
