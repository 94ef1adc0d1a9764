// SPDX-License-Identifier: MIT
#include "mapsfolder.h"

std::optional<QDir> findMapsFolder(const QDir &gameDir)
{
    // cd() moves the object it is called on, so a copy descends.
    QDir maps(gameDir);
    if (!maps.cd(QStringLiteral("left4dead")) || !maps.cd(QStringLiteral("maps")))
        return std::nullopt;
    return maps;
}

bool isLauncherFile(const QFileInfo &entry)
{
    // Also false for a dangling link.
    return entry.isFile();
}
