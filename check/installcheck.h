// SPDX-License-Identifier: MIT
#ifndef QUORVANE_INSTALLCHECK_H
#define QUORVANE_INSTALLCHECK_H

#include "game/offer.h"

#include <QString>
#include <QStringList>

#include <vector>

class QTextStream;

// What installing the planned offers would do, entry by entry in each
// offer's order: each campaign with where it goes and its size, then each
// entry installed where (a replaced file, one skipped as there already), or
// left out and why. `gameFolder` is the game's, or empty when none was found.
QStringList installLines(const std::vector<PlannedOffer> &offers, const QString &gameFolder);

// quorvane-check --install PATH...: the lines for the game that Quorvane
// finds, nothing written. 0 when something would be installed, 1 when not.
int runInstallCheck(const QStringList &paths, QTextStream &out);

#endif
