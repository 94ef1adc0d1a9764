// SPDX-License-Identifier: MIT
#ifndef QUORVANE_PROGRAMICON_H
#define QUORVANE_PROGRAMICON_H

#include <QIcon>

// The program's icon, built into it: desktop/quorvane.svg where Qt has an SVG
// icon engine (on Linux, libqt6svg6), its renderings in app/icons/ where it has
// none (the Windows build's Qt).
QIcon programIcon();

#endif
