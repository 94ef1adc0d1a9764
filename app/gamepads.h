// SPDX-License-Identifier: MIT
#ifndef QUORVANE_GAMEPADS_H
#define QUORVANE_GAMEPADS_H

#include "io/controllernodes.h"
#include "io/padinput.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

// Reads every game controller through SDL2's game-controller API and tells
// what its buttons and left stick ask (`action`). SDL starts once the first
// window has been painted, so that it costs the window's appearance nothing,
// and, where the system tells (io/controllernodes.h), only once a controller
// may be attached: until then the device folders are watched.
// SDL has no event to wait for without its video subsystem, so controllers
// are read from a timer, and only while the program is the active one: often
// (pollMs) while a controller is in use, less often (restMs) while one lies
// untouched, once a second for one plugged in while none is, never while
// another program has the focus.
class Gamepads : public QObject
{
    Q_OBJECT

public:
    // How often attached controllers are read; at most half the keyboard's
    // usual repeat interval, so that a held direction repeats on time.
    static constexpr int pollMs = 16;
    // How often an attached controller is read once it has been untouched for
    // a while (inUseMs): read at pollMs, an idle window took 0.2 % of a
    // core by /proc/self/stat, at 50 ms 0.13 %, at 100 ms up to 0.1 % on a
    // loaded machine. The first press after a rest waits this long at most.
    static constexpr int restMs = 150;
    static constexpr int inUseMs = 2000;
    // How often a controller plugged in is looked for while none is attached.
    static constexpr int lookMs = 1000;
    // A held direction repeats as a held key does: after the auto-repeat
    // delay that X and Windows use by default (Qt tells the rate alone), at
    // the keyboard's repeat rate.
    static constexpr int repeatDelayMs = 500;
    static int repeatIntervalMs();

    // `deviceFolder`: where controllers' device nodes appear (see
    // controllerDeviceFolder); empty where one may always be attached.
    explicit Gamepads(QObject *parent = nullptr,
                      const QString &deviceFolder = controllerDeviceFolder());
    ~Gamepads() override;

    // Starts SDL right after the application's first window has been
    // painted, once a controller may be attached.
    void startOncePainted();
    // Starts SDL now if a controller may be attached, else once its device
    // folders change so that one may.
    void startOnceAttachable();
    // Loads and starts SDL now; false (and the reason on standard error) if
    // it cannot, and then no controller is read.
    bool start();
    // Whether SDL has been started.
    bool isStarted() const { return started; }
    // The controllers attached and opened.
    int attached() const { return static_cast<int>(controllers.size()); }
    // The timer's interval now; 0 while it is stopped.
    int pollInterval() const { return timer.isActive() ? timer.interval() : 0; }

signals:
    // Emitted while the controllers are read: a receiver that opens a box
    // is connected queued, so that the reading goes on in the box's loop.
    void action(PadAction action);
    // A controller was opened or let go: `attached` are open now.
    void attachedChanged(int attached);

private:
    void poll();
    void schedule();
    void settle();
    void open(int deviceIndex);
    void close(qint32 instance);
    void stickMoved(qint32 instance, int x, int y);
    void emitMove(std::optional<PadAction> move);

    struct Pad
    {
        void *controller;
        std::optional<PadAction> stick;
    };
    bool started = false;
    QString deviceFolder;
    // Watches the device folders while no controller may be attached.
    QFileSystemWatcher *nodeWatch = nullptr;
    // When a controller's button or stick's direction last changed, by clock.
    qint64 lastInputMs = -inUseMs;
    QHash<qint32, Pad> controllers;
    PadMotion motion;
    QElapsedTimer clock;
    QTimer timer;
};

#endif
