// SPDX-License-Identifier: MIT
#ifndef QUORVANE_FILEWRITING_H
#define QUORVANE_FILEWRITING_H

// QtCore only, apart from the rest of the support, for the benchmarks'
// writers too.

#include <QByteArray>
#include <QString>

// Writes `bytes` to the file at `path`, making the folders on the way.
void writeFile(const QString &path, const QByteArray &bytes);

#endif
