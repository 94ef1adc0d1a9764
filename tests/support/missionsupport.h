// SPDX-License-Identifier: MIT
#ifndef QUORVANE_MISSIONSUPPORT_H
#define QUORVANE_MISSIONSUPPORT_H

// Mission files, the game's texts, gameinfo.txt and add-on packs in
// a game folder, for tests. QtCore only.

#include "vpkpack.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringConverter>
#include <QStringList>

// A mission file with Name `name` and Version 1, DisplayTitle, Author and
// Website when given, and the modes written as "coop=m1,m2;versus=v1": each
// mode's key, then its chapters' maps in order; "map:Shown name" gives a
// chapter its DisplayName.
QByteArray missionText(const QString &name, const QString &modes, const QString &title = {},
                       const QString &author = {}, const QString &website = {});

// The game's English texts holding `tokens` (name to text): UTF-16 LE with a
// byte-order mark.
QByteArray englishTexts(const QMap<QString, QString> &tokens);

// The game's texts in `language` ("Russian"), as englishTexts, in `encoding`:
// with a byte-order mark, but none for UTF-8.
QByteArray gameTexts(const QString &language, const QMap<QString, QString> &tokens,
                     QStringConverter::Encoding encoding = QStringConverter::Utf16LE);

// A gameinfo.txt whose search paths are Game `paths`, in order.
QByteArray gameInfoText(const QStringList &paths);

// Writes a single-file pack of `files` as left4dead/addons/`packName` of the
// game folder at `gameFolder`; its path.
QString writeAddon(const QString &gameFolder, const QString &packName,
                   const QMap<QString, QByteArray> &files);

// Every file below `folder` by its path there, '/' separated.
QMap<QString, QByteArray> folderFiles(const QString &folder);

// The same with every folder too, as "path/" with no bytes: to compare a game
// folder before and after, a folder left behind included.
QMap<QString, QByteArray> folderTree(const QString &folder);

// `files` as a pack's files whose data lies in its archive 0, in path order.
QList<VpkPackFile> archivedFiles(const QMap<QString, QByteArray> &files);

// The files of an add-on of one mission: missions/`file` and a stand-in
// maps/<map>.bsp for each map of `mission`'s chapters.
QMap<QString, QByteArray> addonFiles(const QString &file, const QByteArray &mission);

#endif
