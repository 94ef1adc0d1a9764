// SPDX-License-Identifier: MIT
#ifndef QUORVANE_PROGRAMICON_H
#define QUORVANE_PROGRAMICON_H

#include <QIcon>

// The program's icon, built into it: desktop/quorvane.svg where Qt has an SVG
// icon engine (on Linux, libqt6svg6), its renderings in app/icons/ where it has
// none (the Windows build's Qt).
QIcon programIcon();

// Gives every window the program's icon right after the first window has been
// painted: making the icon loads the SVG icon engine and Qt SVG, which would
// otherwise delay the first paint by more than the form's own cost. Until
// then a window on Windows carries the executable's icon (IDI_ICON1).
void setProgramIconOncePainted();

#endif
