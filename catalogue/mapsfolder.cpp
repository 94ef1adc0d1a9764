// SPDX-License-Identifier: MIT
#include "mapsfolder.h"

#ifdef Q_OS_UNIX
#include <QFile>

#include <algorithm>

#include <dirent.h>
#endif

std::optional<QDir> findMapsFolder(const QDir &gameDir)
{
    QDir maps(gameDir);
    if (!maps.cd(QStringLiteral("left4dead")) || !maps.cd(QStringLiteral("maps")))
        return std::nullopt;
    return maps;
}

QFileInfoList listLauncherEntries(const QDir &mapsFolder)
{
    // QDir's defaults, spelled out: without QDir::Hidden, QDir::System and
    // QDir::CaseSensitive, and sorted on lower-cased names.
    return QDir(mapsFolder.path(), QStringLiteral("*.launcher"), QDir::Name | QDir::IgnoreCase,
                QDir::AllEntries)
            .entryInfoList();
}

QList<QByteArray> undecodableLauncherNames(const QDir &mapsFolder)
{
    QList<QByteArray> names;
#ifdef Q_OS_UNIX
    DIR *folder = ::opendir(QFile::encodeName(mapsFolder.path()).constData());
    if (!folder)
        return names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && name.toLower().endsWith(".launcher")
            && QFile::encodeName(QFile::decodeName(name)) != name)
            names.append(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
#else
    Q_UNUSED(mapsFolder);
#endif
    return names;
}

bool isLauncherFile(const QFileInfo &entry)
{
    return entry.isFile();
}
