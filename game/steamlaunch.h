// SPDX-License-Identifier: MIT
#ifndef QUORVANE_STEAMLAUNCH_H
#define QUORVANE_STEAMLAUNCH_H

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Whether `path` is a Windows program: a regular file (links followed) whose
// first two bytes are "MZ". Nothing else is read, and opening never blocks.
bool isWindowsProgram(const QString &path);

// The ways the Steam client is installed on a system without a registry.
enum class SteamClient { Native, Flatpak, Snap };

// A program to start and its arguments.
struct ProgramCall
{
    QString program;
    QStringList arguments;
};

// Finds a program by name on the PATH (QStandardPaths::findExecutable in the
// program): its path, or empty when there is none.
using ProgramLookup = std::function<QString(const QString &name)>;

// How the Steam client starts the game with `gameArguments`: the client of
// `preferred` (the Steam root where the game was found) when it can be found,
// else the first of the native client, Flatpak and Snap that can. Nothing
// when none can.
std::optional<ProgramCall> steamLaunchCall(std::optional<SteamClient> preferred,
                                           const ProgramLookup &findProgram,
                                           const QStringList &gameArguments);

#endif
