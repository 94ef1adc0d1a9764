// SPDX-License-Identifier: MIT
#ifndef QUORVANE_FIRSTPAINT_H
#define QUORVANE_FIRSTPAINT_H

#include <functional>

class QObject;

// Runs `action` right after the application's first Expose has been
// handled, the one whose handling paints the first window: what would
// delay that paint (the icon's SVG engine, SDL and its libraries) waits for
// it. Nothing runs once `context` is gone; the watch goes with it.
void runOncePainted(QObject *context, std::function<void()> action);

#endif
