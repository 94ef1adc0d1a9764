// SPDX-License-Identifier: MIT
#include "gamepads.h"

#include "firstpaint.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QStyleHints>

#include <SDL.h>

#include <cstdio>

namespace {

// SDL's functions that the reader calls. SDL is loaded once the window has
// been painted, not linked: loading it and the libraries it links (the sound
// servers' clients among them) at the program's start took some 2.5 ms.
struct Sdl
{
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_GetError) getError;
    decltype(&SDL_EventState) eventState;
    decltype(&SDL_PumpEvents) pumpEvents;
    decltype(&SDL_PeepEvents) peepEvents;
    decltype(&SDL_GameControllerOpen) controllerOpen;
    decltype(&SDL_GameControllerClose) controllerClose;
    decltype(&SDL_GameControllerFromInstanceID) controllerFromInstance;
    decltype(&SDL_GameControllerGetAxis) controllerAxis;
    decltype(&SDL_GameControllerGetJoystick) controllerJoystick;
    decltype(&SDL_JoystickInstanceID) joystickInstance;
};

Sdl sdl;

template<typename Function> bool resolve(QLibrary &library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        std::fprintf(stderr, "Game controllers cannot be read: %s lacks %s\n",
                     qPrintable(library.fileName()), name);
    return function != nullptr;
}

// Loads SDL (libSDL2-2.0.so.0, SDL2.dll) and finds its functions; false,
// and why on standard error, if it cannot. It stays loaded.
bool loadSdl()
{
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("SDL2"));
#else
    QLibrary library(QStringLiteral("SDL2-2.0"), 0);
#endif
    if (!library.load()) {
        std::fprintf(stderr, "Game controllers cannot be read: %s\n",
                     qPrintable(library.errorString()));
        return false;
    }
    return resolve(library, sdl.setHint, "SDL_SetHint")
            && resolve(library, sdl.initSubSystem, "SDL_InitSubSystem")
            && resolve(library, sdl.quitSubSystem, "SDL_QuitSubSystem")
            && resolve(library, sdl.getError, "SDL_GetError")
            && resolve(library, sdl.eventState, "SDL_EventState")
            && resolve(library, sdl.pumpEvents, "SDL_PumpEvents")
            && resolve(library, sdl.peepEvents, "SDL_PeepEvents")
            && resolve(library, sdl.controllerOpen, "SDL_GameControllerOpen")
            && resolve(library, sdl.controllerClose, "SDL_GameControllerClose")
            && resolve(library, sdl.controllerFromInstance, "SDL_GameControllerFromInstanceID")
            && resolve(library, sdl.controllerAxis, "SDL_GameControllerGetAxis")
            && resolve(library, sdl.controllerJoystick, "SDL_GameControllerGetJoystick")
            && resolve(library, sdl.joystickInstance, "SDL_JoystickInstanceID");
}

} // namespace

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

Gamepads::Gamepads(QObject *parent, const QString &deviceFolder)
    : QObject(parent)
    , deviceFolder(deviceFolder)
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
        sdl.controllerClose(static_cast<SDL_GameController *>(pad.controller));
    sdl.quitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::startOncePainted()
{
    runOncePainted(this, [this] { startOnceAttachable(); });
}

// Starts SDL now if a controller may be attached, else once its device
// folders change so that one may, or the program becomes active again with
// one (a node whose rights came after it was made).
void Gamepads::startOnceAttachable()
{
    if (deviceFolder.isEmpty() || controllerNodeReadable(deviceFolder)) {
        start();
        return;
    }
    nodeWatch = new QFileSystemWatcher(controllerNodeFolders(deviceFolder), this);
    // A folder made since (input/, with the first device) is watched too.
    const auto look = [this] {
        if (!nodeWatch)
            return;
        if (controllerNodeReadable(deviceFolder))
            start();
        else
            nodeWatch->addPaths(controllerNodeFolders(deviceFolder));
    };
    connect(nodeWatch, &QFileSystemWatcher::directoryChanged, this, look);
    connect(qApp, &QGuiApplication::applicationStateChanged, nodeWatch,
            [look](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    look();
            });
}

bool Gamepads::start()
{
    if (started)
        return true;
    if (nodeWatch) {
        nodeWatch->deleteLater();
        nodeWatch = nullptr;
    }
    if (!loadSdl())
        return false;
    // Qt handles the signals and the window; SDL is to read controllers only,
    // whether or not a window of SDL's own has the focus (it has none).
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.setHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (sdl.initSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Game controllers cannot be read: %s\n", sdl.getError());
        return false;
    }
    // A pad's touchpad and motion sensors mean nothing here and come by the
    // hundred a second: not queued. The joystick events must stay, as SDL
    // makes the game controller's out of them.
    for (const Uint32 type : {SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
                              SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE})
        sdl.eventState(type, SDL_IGNORE);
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
    sdl.pumpEvents();
    SDL_Event event;
    while (sdl.peepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            open(event.cdevice.which);
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            close(event.cdevice.which);
    }
    for (auto pad = controllers.begin(); pad != controllers.end(); ++pad) {
        auto *controller = static_cast<SDL_GameController *>(pad->controller);
        pad->stick = stickDirection(sdl.controllerAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                                    sdl.controllerAxis(controller, SDL_CONTROLLER_AXIS_LEFTY),
                                    std::nullopt);
    }
    motion.clear();
}

void Gamepads::open(int deviceIndex)
{
    SDL_GameController *controller = sdl.controllerOpen(deviceIndex);
    if (!controller)
        return;
    const qint32 instance = sdl.joystickInstance(sdl.controllerJoystick(controller));
    if (controllers.contains(instance)) {
        // Opened already: SDL counts the opening, and so closes once for each.
        sdl.controllerClose(controller);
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
    sdl.controllerClose(static_cast<SDL_GameController *>(pad->controller));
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
    sdl.pumpEvents();
    SDL_Event event;
    // A bounded batch a tick: a flood of events cannot hold the window up.
    for (int handled = 0; handled < 256
         && sdl.peepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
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
                auto *controller = sdl.controllerFromInstance(event.caxis.which);
                if (controller)
                    stickMoved(event.caxis.which,
                               sdl.controllerAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                               sdl.controllerAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
            }
            break;
        default:
            break;
        }
    }
    emitMove(motion.repeat(clock.elapsed()));
    schedule();
}
