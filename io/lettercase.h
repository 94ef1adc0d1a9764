// SPDX-License-Identifier: MIT
#ifndef QUORVANE_LETTERCASE_H
#define QUORVANE_LETTERCASE_H

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

// Names as the game on Windows matches them: letter case ignored. The
// catalogue, the posters and the installer all find folders and files so.

// Orders names with letter case ignored, code by code; the spelling decides
// a tie.
bool namedBefore(const QString &a, const QString &b);

// The names of `folder`'s entries of the kinds that `filters` lists (hidden
// ones left out) that `wanted` accepts, unsorted. QDir's name patterns would
// cost a regular expression compiled for each listing, more than the listing
// itself.
QStringList entryNames(const QString &folder, QDir::Filters filters,
                       const std::function<bool(const QString &)> &wanted);

// The entry of `folder` named `name` with letter case ignored, of the kinds
// that `filters` lists: the exact spelling when there is one, else the first
// of the names that differ in case alone (namedBefore). Empty when none is.
QString entryIgnoringCase(const QString &folder, const QString &name, QDir::Filters filters);

// The folder `relative` ("a/b") below `base`, each name matched with letter
// case ignored; empty when one is missing.
QString folderIgnoringCase(QString base, const QString &relative);

#endif
