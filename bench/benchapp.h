// SPDX-License-Identifier: MIT
#ifndef QUORVANE_BENCHAPP_H
#define QUORVANE_BENCHAPP_H

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "benchclock.h"

// The process's first moment that its own code sees: an entry of the
// executable's .preinit_array runs before the static constructors of every
// shared library, Qt's among them. Start-up is timed from here, so that what
// the runner's spawn and the exec cost does not dilute it.
inline long long processStartNs = 0;
static void noteProcessStart()
{
    processStartNs = monotonicNanoseconds();
}
__attribute__((section(".preinit_array"), used)) static void (*const processStart)()
        = noteProcessStart;

// An application that notices when a window is first really shown. Both on
// xcb and offscreen, the first Expose event of the native window paints every
// widget and flushes the backing store before its handling returns, so that
// return, with the window painted, is the moment its pixels reached the
// platform.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // `onShown` runs once, right after `window` was first exposed and painted.
    void watch(QWidget *window, void (*onShown)(QWidget *))
    {
        watched = window;
        shownAction = onShown;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool handled = QApplication::notify(receiver, event);
        if (!watched || shown)
            return handled;
        if (receiver == watched && type == QEvent::Paint)
            painted = true;
        if (type == QEvent::Expose && receiver == watched->windowHandle() && painted
            && watched->windowHandle()->isExposed()) {
            shown = true;
            shownAction(watched);
        }
        return handled;
    }

private:
    QWidget *watched = nullptr;
    void (*shownAction)(QWidget *) = nullptr;
    bool painted = false;
    bool shown = false;
};

#endif
