// SPDX-License-Identifier: MIT
#ifndef QUORVANE_EXPECTEDARGUMENTS_H
#define QUORVANE_EXPECTEDARGUMENTS_H

// The argument list the program gives the game, written out here apart from
// the code that builds it (game/gamearguments.cpp), so that the tests, the
// bench and the Windows reference program check the program against a list
// of their own. QtCore only and header only, for the bench too.

#include <QString>
#include <QStringList>

// The seven arguments before the difficulty word, that word, the game mode's
// and map's keys and words, and for a chosen survivor (or Infected) the
// team's key and word.
inline QStringList expectedGameArguments(const QString &difficulty, const QString &mode,
                                         const QString &map, const QString &team = QString())
{
    QStringList arguments = {QStringLiteral("-game"),
                             QStringLiteral("left4dead"),
                             QStringLiteral("-console"),
                             QStringLiteral("-novid"),
                             QStringLiteral("+mp_disable_autokick"),
                             QStringLiteral("1"),
                             QStringLiteral("+z_difficulty"),
                             difficulty,
                             QStringLiteral("+mp_gamemode"),
                             mode,
                             QStringLiteral("+map"),
                             map};
    if (!team.isEmpty())
        arguments << QStringLiteral("+team_desired") << team;
    return arguments;
}

#endif
