// SPDX-License-Identifier: MIT
#include "gamefolder.h"

#include "formats/keyvalues.h"
#include "game/steamlibraries.h"
#include "game/steamroots.h"
#include "io/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

QString chooseSteamPathKey(const QStringList &keys)
{
    // QSettings lists keys sorted by UTF-16 code unit; sorting again keeps
    // the choice independent of the source.
    QStringList matching = keys.filter(QStringLiteral("SteamPath"), Qt::CaseSensitive);
    std::sort(matching.begin(), matching.end());
    return matching.isEmpty() ? QString() : matching.first();
}

QList<SteamRoot> steamRootCandidates(const QString &home)
{
    return {
            {home + QStringLiteral("/.steam/steam"), SteamClient::Native},
            {home + QStringLiteral("/.steam/root"), SteamClient::Native},
            {home + QStringLiteral("/.local/share/Steam"), SteamClient::Native},
            {home + QStringLiteral("/.var/app/com.valvesoftware.Steam/.local/share/Steam"),
             SteamClient::Flatpak},
            {home + QStringLiteral("/.var/app/com.valvesoftware.Steam/data/Steam"),
             SteamClient::Flatpak},
            {home + QStringLiteral("/snap/steam/common/.local/share/Steam"), SteamClient::Snap},
    };
}

namespace {

class Search
{
public:
    // Looks below one Steam folder: its own game folder, then its libraries.
    bool below(const QString &steamPath, std::optional<SteamClient> client);
    void step(GamePlace place, const QString &path, GameFinding finding)
    {
        result.steps.append({place, path, finding});
    }
    GameSearch result;

private:
    bool seenBefore(const QString &folder);
    bool holdsGame(GamePlace place, const QString &path, const QString &gameFolder,
                   std::optional<SteamClient> client, bool listsGame = false);
    QList<SteamLibrary> readLibraryList(const QString &path);
    QSet<QString> seen; // canonical paths of the folders looked below
    QString steamRoot; // the Steam folder being looked below
};

bool Search::seenBefore(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    if (seen.contains(canonical))
        return true;
    seen.insert(canonical);
    return false;
}

bool Search::holdsGame(GamePlace place, const QString &path, const QString &gameFolder,
                       std::optional<SteamClient> client, bool listsGame)
{
    const bool found = QDir(gameFolder).exists(QStringLiteral("."));
    result.steps.append(
            {place, path, found ? GameFinding::Found : GameFinding::NoGame, 0, listsGame});
    if (found) {
        result.gameFolder = gameFolder;
        result.client = client;
        result.steamRoot = steamRoot;
    }
    return found;
}

QList<SteamLibrary> Search::readLibraryList(const QString &path)
{
    // Only a regular file is read, opened without blocking: a FIFO would block.
    QFile file;
    switch (openRegularFile(file, path).kind) {
    case FileOpening::Opened:
        break;
    case FileOpening::Missing:
        step(GamePlace::LibraryList, path, GameFinding::ListMissing);
        return {};
    case FileOpening::NotRegular:
        step(GamePlace::LibraryList, path, GameFinding::ListNotAFile);
        return {};
    case FileOpening::Failed:
        step(GamePlace::LibraryList, path, GameFinding::ListUnreadable);
        return {};
    }
    // Read no further than the limit: the file may grow while it is read.
    const bool tooLarge = file.size() > libraryListSizeLimit;
    const QByteArray bytes = tooLarge ? QByteArray() : file.read(libraryListSizeLimit + 1);
    if (tooLarge || bytes.size() > libraryListSizeLimit) {
        step(GamePlace::LibraryList, path, GameFinding::ListTooLarge);
        return {};
    }
    const KeyValueReading reading = parseKeyValues(QString::fromUtf8(bytes));
    const QList<SteamLibrary> libraries = listedSteamLibraries(reading.keys);
    result.steps.append({GamePlace::LibraryList, path,
                         reading.complete ? GameFinding::ListRead : GameFinding::ListBroken,
                         libraries.size()});
    return libraries;
}

bool Search::below(const QString &steamPath, std::optional<SteamClient> client)
{
    if (seenBefore(steamPath)) {
        step(GamePlace::SteamRoot, steamPath, GameFinding::SameFolder);
        return false;
    }
    steamRoot = steamPath;
    if (holdsGame(GamePlace::SteamRoot, steamPath, steamPath + QString::fromUtf16(steamGameSuffix),
                  client))
        return true;
    QList<SteamLibrary> libraries
            = readLibraryList(steamPath + QStringLiteral("/steamapps/libraryfolders.vdf"));
    libraries += readLibraryList(steamPath + QStringLiteral("/config/libraryfolders.vdf"));
    for (const SteamLibrary &library : librarySearchOrder(libraries)) {
        const LibraryPathFault fault = checkLibraryPath(library.path);
        if (fault != LibraryPathFault::None) {
            step(GamePlace::Library, library.path,
                 fault == LibraryPathFault::Relative ? GameFinding::RelativePath
                                                     : GameFinding::ControlCharacter);
            continue;
        }
        const QString folder = QDir::fromNativeSeparators(library.path);
        if (seenBefore(folder)) {
            step(GamePlace::Library, library.path, GameFinding::SameFolder);
            continue;
        }
        if (holdsGame(GamePlace::Library, library.path,
                      folder + QString::fromUtf16(steamGameSuffix), client, library.listsGame))
            return true;
    }
    return false;
}

} // namespace

GameSearch searchGameFolder()
{
    Search search;
    if (QDir(QStringLiteral(".")).exists(QStringLiteral("left4dead.exe"))) {
        search.step(GamePlace::WorkingFolder, QStringLiteral("."), GameFinding::Found);
        search.result.gameFolder = QStringLiteral(".");
        return search.result;
    }
    search.step(GamePlace::WorkingFolder, QStringLiteral("."), GameFinding::NoGame);
    lookBelowSteamFolders(
            [&search](const QString &folder, std::optional<SteamClient> client) {
                return search.below(folder, client);
            },
            [&search](GamePlace place, const QString &path, GameFinding finding) {
                search.step(place, path, finding);
            });
    return search.result;
}

std::optional<QString> findGameFolder()
{
    return searchGameFolder().gameFolder;
}
