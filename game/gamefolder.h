// SPDX-License-Identifier: MIT
#ifndef QUORVANE_GAMEFOLDER_H
#define QUORVANE_GAMEFOLDER_H

#include "game/steamlaunch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where Left 4 Dead lies below the Steam client's install folder or one of
// its libraries. The doubled slashes are kept as the game folder has always
// been spelled.
inline constexpr char16_t steamGameSuffix[] = u"//steamapps//common//left 4 dead";

// The Steam key's value names come sorted; the first one that holds
// "SteamPath" (case-sensitive) names the install folder. Empty when none does.
QString chooseSteamPathKey(const QStringList &keys);

// An install folder of the Steam client on a system without a registry, and
// the client that uses it.
struct SteamRoot
{
    QString path;
    SteamClient client;
};

// The Steam client's install folders on a system without a registry, in the
// order they are looked at; `home` is the user's home folder.
QList<SteamRoot> steamRootCandidates(const QString &home);

// A place that the search for the game looked at, in order.
enum class GamePlace {
    WorkingFolder, // "."
    SteamRegistry, // the registry key, when it names no Steam folder
    SteamRoot, // a Steam install folder
    LibraryList, // a libraryfolders.vdf
    Library, // a library it lists
};

enum class GameFinding {
    Found, // the game's folder is there
    NoGame, // no left4dead.exe in the working folder, no game's folder below
    NotAFolder, // a Steam root that is not a folder
    SameFolder, // a folder already looked at
    NoSteamPath, // no value of the key names the Steam folder, or it is empty
    ListRead, // a library list read whole
    ListBroken, // a library list read up to a fault
    ListMissing,
    ListNotAFile, // not a regular file, so not opened
    ListTooLarge,
    ListUnreadable,
    RelativePath, // a library passed over
    ControlCharacter, // a library passed over
};

struct GameSearchStep
{
    GamePlace place;
    QString path;
    GameFinding finding;
    qsizetype libraries = 0; // for a library list: how many it lists
    bool listsGame = false; // for a library: its apps list the game
};

struct GameSearch
{
    QList<GameSearchStep> steps; // every place looked at, in order
    std::optional<QString> gameFolder;
    // The client of the Steam root where the game was found; none for the
    // working folder and on Windows.
    std::optional<SteamClient> client;
    // The Steam install folder below which, or in one of whose libraries,
    // the game was found; empty for the working folder.
    QString steamRoot;
};

// Looks for the game folder: "." when the working folder holds an entry
// named left4dead.exe; else below the Steam client's install folder (from
// the registry on Windows, each existing root of steamRootCandidates
// elsewhere), its own game folder first, then its libraries. Stops at the
// first place that holds the game.
GameSearch searchGameFolder();

// The game folder that searchGameFolder finds, or nothing.
std::optional<QString> findGameFolder();

#endif
