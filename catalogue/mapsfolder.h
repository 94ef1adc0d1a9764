// SPDX-License-Identifier: MIT
#ifndef QUORVANE_MAPSFOLDER_H
#define QUORVANE_MAPSFOLDER_H

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <optional>

// The game's maps folder, left4dead/maps below `gameDir`; nothing when either
// folder is missing.
std::optional<QDir> findMapsFolder(const QDir &gameDir);

// An entry of the maps folder as the listing saw it.
struct LauncherEntry
{
    QString name;
    // A regular file, links followed: only such an entry is opened, and
    // what is opened is checked again (openRegularFile), as it may change.
    bool file = false;
};

// The launcher entries of the maps folder in the order the catalogue reads
// them, as QDir lists them with its defaults: names matching "*.launcher"
// whatever their letter case, folders and links that lead somewhere
// included, hidden entries, FIFOs, sockets and devices left out, sorted by
// lower-cased name code by code.
QList<LauncherEntry> listLauncherEntries(const QDir &mapsFolder);

// The names of launcher entries that the listing leaves out because they are
// not valid UTF-8: Qt cannot name such a file on Unix, so the launcher never
// sees it. Their bytes, sorted; nothing on Windows, whose names are UTF-16.
QList<QByteArray> undecodableLauncherNames(const QDir &mapsFolder);

// Whether an entry may be opened as a launcher file: only a regular file
// (links followed). A fast first check: what is opened is checked again
// (openRegularFile), since the entry may change.
bool isLauncherFile(const QFileInfo &entry);

#endif
