// SPDX-License-Identifier: MIT
#include "gamepads.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include <SDL.h>

#include <cstdio>

int Gamepads::repeatIntervalMs()
{
    const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    return rate > 0 ? 1000 / rate : 33;
}

// A source of held directions: each D-pad button and the stick of each
// controller.
static int buttonSource(qint32 instance, int button)
{
    return instance * 32 + button;
}
static int stickSource(qint32 instance)
{
    return instance * 32 + 31;
}

Gamepads::Gamepads(QObject *parent)
    : QObject(parent)
    , motion(repeatDelayMs, repeatIntervalMs())
{
    clock.start();
    connect(&timer, &QTimer::timeout, this, &Gamepads::poll);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            settle();
        else
            motion.clear();
        schedule();
    });
}

Gamepads::~Gamepads()
{
    if (!started)
        return;
    for (const Pad &pad : std::as_const(controllers))
        SDL_GameControllerClose(static_cast<SDL_GameController *>(pad.controller));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace {

// Sees the application's first Expose and starts SDL once its handling,
// the first paint, is done.
class FirstExposeWatch : public QObject
{
public:
    explicit FirstExposeWatch(Gamepads *gamepads)
        : gamepads(gamepads)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, gamepads, [pads = gamepads] { pads->start(); });
            deleteLater();
        }
        return false;
    }

private:
    Gamepads *gamepads;
};

} // namespace

void Gamepads::startOncePainted()
{
    auto *watch = new FirstExposeWatch(this);
    connect(this, &QObject::destroyed, watch, [watch] {
        qApp->removeEventFilter(watch);
        delete watch;
    });
    qApp->installEventFilter(watch);
}

bool Gamepads::start()
{
    if (started)
        return true;
    // Qt handles the signals and the window; SDL is to read controllers only,
    // whether or not a window of SDL's own has the focus (it has none).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Game controllers cannot be read: %s\n", SDL_GetError());
        return false;
    }
    // A pad's touchpad and motion sensors mean nothing here and come by the
    // hundred a second: not queued. The joystick events must stay, as SDL
    // makes the game controller's out of them.
    for (const Uint32 type : {SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
                              SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE})
        SDL_EventState(type, SDL_IGNORE);
    started = true;
    settle();
    schedule();
    return true;
}

void Gamepads::schedule()
{
    if (!started || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        timer.stop();
        return;
    }
    const bool inUse = motion.holding() || clock.elapsed() - lastInputMs < inUseMs;
    const int interval = controllers.isEmpty() ? lookMs : inUse ? pollMs : restMs;
    if (!timer.isActive() || timer.interval() != interval)
        timer.start(interval);
}

// What happened while the program was not active is not the player's
// input to it: controllers come and go, presses and moves are dropped, and
// a stick held out already moves nothing until it is let go.
void Gamepads::settle()
{
    if (!started)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            open(event.cdevice.which);
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            close(event.cdevice.which);
    }
    for (auto pad = controllers.begin(); pad != controllers.end(); ++pad) {
        auto *controller = static_cast<SDL_GameController *>(pad->controller);
        pad->stick = stickDirection(
                SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY), std::nullopt);
    }
    motion.clear();
}

void Gamepads::open(int deviceIndex)
{
    SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    const qint32 instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers.contains(instance)) {
        // Opened already: SDL counts the opening, and so closes once for each.
        SDL_GameControllerClose(controller);
        return;
    }
    controllers.insert(instance, Pad {controller, std::nullopt});
    schedule();
    emit attachedChanged(attached());
}

void Gamepads::close(qint32 instance)
{
    const auto pad = controllers.constFind(instance);
    if (pad == controllers.cend())
        return;
    SDL_GameControllerClose(static_cast<SDL_GameController *>(pad->controller));
    controllers.erase(pad);
    // A direction held on it when it went stops there.
    for (const SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT})
        motion.release(buttonSource(instance, button));
    motion.release(stickSource(instance));
    schedule();
    emit attachedChanged(attached());
}

void Gamepads::emitMove(std::optional<PadAction> move)
{
    if (move)
        emit action(*move);
}

void Gamepads::stickMoved(qint32 instance, int x, int y)
{
    const auto pad = controllers.find(instance);
    if (pad == controllers.end())
        return;
    const std::optional<PadAction> direction = stickDirection(x, y, pad->stick);
    if (direction == pad->stick)
        return;
    pad->stick = direction;
    lastInputMs = clock.elapsed();
    motion.release(stickSource(instance));
    if (direction)
        emitMove(motion.press(*direction, stickSource(instance), clock.elapsed()));
}

void Gamepads::poll()
{
    SDL_PumpEvents();
    SDL_Event event;
    // A bounded batch a tick: a flood of events cannot hold the window up.
    for (int handled = 0; handled < 256
         && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
         ++handled) {
        // A stick that jitters within its dead zone does not count as use.
        if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP)
            lastInputMs = clock.elapsed();
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            if (!controllers.contains(event.cbutton.which))
                break;
            const std::optional<PadAction> wanted = actionOfButton(padButton(event.cbutton.button));
            if (!wanted)
                break;
            if (isDirection(*wanted))
                emitMove(motion.press(*wanted,
                                      buttonSource(event.cbutton.which, event.cbutton.button),
                                      clock.elapsed()));
            else
                emit action(*wanted);
            break;
        }
        case SDL_CONTROLLERBUTTONUP:
            motion.release(buttonSource(event.cbutton.which, event.cbutton.button));
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX
                || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                auto *controller = SDL_GameControllerFromInstanceID(event.caxis.which);
                if (controller)
                    stickMoved(event.caxis.which,
                               SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                               SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
            }
            break;
        default:
            break;
        }
    }
    emitMove(motion.repeat(clock.elapsed()));
    schedule();
}
