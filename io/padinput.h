// SPDX-License-Identifier: MIT
#ifndef QUORVANE_PADINPUT_H
#define QUORVANE_PADINPUT_H

#include <QList>
#include <QPoint>

#include <optional>

// What a game controller's button or stick asks of the window. The window
// maps each onto what a key or a click already does there.
enum class PadAction {
    Up,
    Down,
    // Left/Right: close or open the current row.
    Left,
    Right,
    // A: Enter on the tree, a box's default button.
    Accept,
    // B: the row's parent or its closing, a box's escape button.
    Back,
    NextDifficulty,
    NextCharacter,
    Launch,
};

// A controller's buttons, in the order of SDL's SDL_GameControllerButton
// (A, B, X, Y, Back, Guide, Start, sticks, shoulders, D-pad), so that the
// reader hands SDL's value on as it is; any other value is Other.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other,
};

// The button of SDL's number `button`: Other for one this list lacks.
PadButton padButton(int button);

// What pressing `button` asks; none for a button without a meaning here.
std::optional<PadAction> actionOfButton(PadButton button);

// Whether `action` moves in the tree (Up, Down, Left, Right): such moves
// come no faster than the keyboard repeats.
bool isDirection(PadAction action);

// Whether holding the input of `action` repeats it, as a held arrow key does.
bool repeatsOnHold(PadAction action);

// The direction that the left stick at (`x`, `y`) (SDL's range, -32768 to
// 32767, y growing downwards) points to, given the one it pointed to before
// (`held`, none at rest). A direction is taken past half the way out and
// let go only back within a third of it, so that a stick jittering around
// the centre, or at the edge of taking, does not move at all.
std::optional<PadAction> stickDirection(int x, int y, std::optional<PadAction> held);

// How many moves a direction held for `heldMs` has made, the press's own
// included: one at once, then one each `intervalMs` from `delayMs` on, as a
// key's auto-repeat does.
qint64 movesOfHold(qint64 heldMs, int delayMs, int intervalMs);

// The moves of a held direction over time: every press of a direction moves
// once, holding it repeats, and however its input floods in, moves come no
// faster than the keyboard's repeat rate. Times are milliseconds of a
// monotonic clock.
class PadMotion
{
public:
    PadMotion(int delayMs, int intervalMs);

    // The direction `action` pressed by `source` (a D-pad button or a stick
    // of one controller) at `now`: the move to make at once, if any. The
    // latest press is the one that repeats.
    std::optional<PadAction> press(PadAction action, int source, qint64 now);
    // The input `source` let go: its direction, if held, stops repeating.
    void release(int source);
    // The repeat due at `now`, if one is: at most one a call.
    std::optional<PadAction> repeat(qint64 now);
    // Whether a direction is held, so that repeats are to be asked for.
    bool holding() const { return held.has_value(); }
    // Forgets the held direction: the window went inactive, its controller away.
    void clear() { held.reset(); }

private:
    struct Hold
    {
        PadAction action;
        int source;
        qint64 since;
        qint64 moves;
    };
    bool mayMove(qint64 now) const;

    int delayMs;
    int intervalMs;
    std::optional<Hold> held;
    std::optional<qint64> lastMove;
};

// The option after `current` among options in a row whose enabled ones are
// `enabled`, round again after the last: `current` itself when no other is
// enabled, none when none is.
std::optional<int> nextEnabledOption(const QList<bool> &enabled, int current);

// The indexes of the options placed at `positions` in reading order: by
// line, top to bottom, then left to right within a line.
QList<int> readingOrder(const QList<QPoint> &positions);

#endif
