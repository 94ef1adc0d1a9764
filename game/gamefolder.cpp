#include "gamefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

QString chooseSteamPathKey(const QStringList &keys)
{
    // QSettings lists keys sorted by UTF-16 code unit; sorting again keeps
    // the choice independent of the source.
    QStringList matching = keys.filter(QStringLiteral("SteamPath"), Qt::CaseSensitive);
    std::sort(matching.begin(), matching.end());
    return matching.isEmpty() ? QString() : matching.first();
}

QStringList steamRootCandidates(const QString &home)
{
    return {
            home + QStringLiteral("/.steam/steam"),
            home + QStringLiteral("/.steam/root"),
            home + QStringLiteral("/.local/share/Steam"),
            home + QStringLiteral("/.var/app/com.valvesoftware.Steam/.local/share/Steam"),
            home + QStringLiteral("/.var/app/com.valvesoftware.Steam/data/Steam"),
            home + QStringLiteral("/snap/steam/common/.local/share/Steam"),
    };
}

std::optional<QString> steamInstallPath()
{
#ifdef Q_OS_WIN
    const QSettings steam(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam"),
                          QSettings::NativeFormat);
    const QString key = chooseSteamPathKey(steam.allKeys());
    if (key.isEmpty())
        return std::nullopt;
    return steam.value(key).toString();
#else
    for (const QString &root : steamRootCandidates(QDir::homePath())) {
        if (QFileInfo(root).isDir())
            return root;
    }
    return std::nullopt;
#endif
}

std::optional<QString> findGameFolder()
{
    if (QDir(QStringLiteral(".")).exists(QStringLiteral("left4dead.exe")))
        return QStringLiteral(".");
    const std::optional<QString> steam = steamInstallPath();
    if (!steam)
        return std::nullopt;
    const QString gameFolder = *steam + QString::fromUtf16(steamGameSuffix);
    if (!QDir(gameFolder).exists(QStringLiteral(".")))
        return std::nullopt;
    return gameFolder;
}
