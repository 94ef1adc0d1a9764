// SPDX-License-Identifier: MIT
#include "startgame.h"

#include <QFileInfo>
#include <QProcess>

std::optional<ProgramCall> gameStartCall(const QString &program, std::optional<SteamClient>,
                                         const ProgramLookup &, const QStringList &arguments)
{
    return ProgramCall {program, arguments};
}

void startGame(const ProgramCall &call)
{
    // Never destroyed, so nothing stops the game when we end; the static
    // pointer keeps it reachable for leak checkers.
    static QProcess *const game = new QProcess;
    // Paths are UTF-16 here: the absolute one that Qt makes is exact.
    game->setProgram(QFileInfo(call.program).absoluteFilePath());
    game->setArguments(call.arguments);
    // Off our pipes, the game outlives us. Working folder and environment are
    // ours.
    game->setStandardInputFile(QProcess::nullDevice());
    game->setStandardOutputFile(QProcess::nullDevice());
    game->setStandardErrorFile(QProcess::nullDevice());
    // The player is told nothing of the result: we end next either way. A
    // failure is written to standard error, for whoever reads it (the tests:
    // under load Wine now and then fails to create a process).
    game->start();
    if (!game->waitForStarted(1000))
        qWarning("%s%s", gameStartFailure, qPrintable(game->errorString()));
}
