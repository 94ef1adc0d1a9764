// SPDX-License-Identifier: MIT
#include "mapsfolder.h"

QList<LauncherEntry> listLauncherEntries(const QDir &mapsFolder)
{
    // QDir's defaults, spelled out: without QDir::Hidden, QDir::System and
    // QDir::CaseSensitive, and sorted on lower-cased names.
    QList<LauncherEntry> entries;
    for (const QFileInfo &entry : QDir(mapsFolder.path(), QStringLiteral("*.launcher"),
                                       QDir::Name | QDir::IgnoreCase, QDir::AllEntries)
                                          .entryInfoList())
        entries.append({entry.fileName(), isLauncherFile(entry)});
    return entries;
}

QList<QByteArray> undecodableLauncherNames(const QDir &)
{
    // Names are UTF-16 here: every one decodes.
    return {};
}
