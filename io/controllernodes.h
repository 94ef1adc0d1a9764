// SPDX-License-Identifier: MIT
#ifndef QUORVANE_CONTROLLERNODES_H
#define QUORVANE_CONTROLLERNODES_H

#include <QString>
#include <QStringList>

// Whether a game controller may be attached, told without SDL. On Linux SDL
// reads controllers from device nodes: the kernel's input devices
// (/dev/input/event*, js*) and raw HID devices (/dev/hidraw*), which its own
// drivers of the common pads read; a node that this user may not read is no
// controller that SDL could read. SDL brings some fifty libraries with it
// (5 MiB resident), so that it is loaded only once such a node is there.

// The folder of those nodes: /dev on Linux; empty on Windows, where SDL reads
// controllers through the system's own interfaces and one may always be
// attached.
QString controllerDeviceFolder();

// Whether `deviceFolder` holds a node of those that this user may read.
bool controllerNodeReadable(const QString &deviceFolder);

// The folders whose changes may bring one: `deviceFolder` and its input/,
// those of them that exist.
QStringList controllerNodeFolders(const QString &deviceFolder);

#endif
