#ifndef QUORVANE_GAMEFOLDER_H
#define QUORVANE_GAMEFOLDER_H

#include <QString>
#include <QStringList>

#include <optional>

// Where Left 4 Dead lies below the Steam client's install folder. The doubled
// slashes are kept as the game folder has always been spelled.
inline constexpr char16_t steamGameSuffix[] = u"//steamapps//common//left 4 dead";

// The Steam key's value names come sorted; the first one that holds
// "SteamPath" (case-sensitive) names the install folder. Empty when none does.
QString chooseSteamPathKey(const QStringList &keys);

// The Steam client's install folders on a system without a registry, most
// usual first; `home` is the user's home folder.
QStringList steamRootCandidates(const QString &home);

// The Steam client's install folder on this system, or nothing when it is not
// known: from the registry on Windows, else the first candidate that is a folder.
std::optional<QString> steamInstallPath();

// The game folder: "." when the working folder holds an entry named
// left4dead.exe, else the game's folder below the Steam client's install
// folder when that folder exists; nothing when the game is not found.
std::optional<QString> findGameFolder();

#endif
