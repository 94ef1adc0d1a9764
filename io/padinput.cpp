// SPDX-License-Identifier: MIT
#include "padinput.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

PadButton padButton(int button)
{
    return button >= 0 && button < static_cast<int>(PadButton::Other)
            ? static_cast<PadButton>(button)
            : PadButton::Other;
}

std::optional<PadAction> actionOfButton(PadButton button)
{
    switch (button) {
    case PadButton::DpadUp:
        return PadAction::Up;
    case PadButton::DpadDown:
        return PadAction::Down;
    case PadButton::DpadLeft:
        return PadAction::Left;
    case PadButton::DpadRight:
        return PadAction::Right;
    case PadButton::A:
        return PadAction::Accept;
    case PadButton::B:
        return PadAction::Back;
    case PadButton::X:
        return PadAction::NextDifficulty;
    case PadButton::Y:
        return PadAction::NextCharacter;
    case PadButton::Start:
        return PadAction::Launch;
    default:
        return std::nullopt;
    }
}

bool isDirection(PadAction action)
{
    return repeatsOnHold(action) || action == PadAction::Left || action == PadAction::Right;
}

bool repeatsOnHold(PadAction action)
{
    return action == PadAction::Up || action == PadAction::Down;
}

// Half the way out takes a direction, a third lets it go.
static constexpr int takeAt = 16384;
static constexpr int letGoWithin = 10923;

std::optional<PadAction> stickDirection(int x, int y, std::optional<PadAction> held)
{
    const auto along = [x, y](PadAction action) {
        switch (action) {
        case PadAction::Up:
            return -y;
        case PadAction::Down:
            return y;
        case PadAction::Left:
            return -x;
        default:
            return x;
        }
    };
    if (held && along(*held) > letGoWithin)
        return held;
    // The axis further out wins, so that a diagonal is one direction.
    if (std::abs(y) >= std::abs(x)) {
        if (y <= -takeAt)
            return PadAction::Up;
        if (y >= takeAt)
            return PadAction::Down;
    } else {
        if (x <= -takeAt)
            return PadAction::Left;
        if (x >= takeAt)
            return PadAction::Right;
    }
    return std::nullopt;
}

qint64 movesOfHold(qint64 heldMs, int delayMs, int intervalMs)
{
    if (heldMs < delayMs)
        return 1;
    return 2 + (heldMs - delayMs) / intervalMs;
}

PadMotion::PadMotion(int delayMs, int intervalMs)
    : delayMs(delayMs)
    , intervalMs(intervalMs)
{ }

bool PadMotion::mayMove(qint64 now) const
{
    return !lastMove || now - *lastMove >= intervalMs;
}

std::optional<PadAction> PadMotion::press(PadAction action, int source, qint64 now)
{
    held.reset();
    if (repeatsOnHold(action))
        held = Hold {action, source, now, 1};
    if (!mayMove(now))
        return std::nullopt;
    lastMove = now;
    return action;
}

void PadMotion::release(int source)
{
    if (held && held->source == source)
        held.reset();
}

std::optional<PadAction> PadMotion::repeat(qint64 now)
{
    if (!held)
        return std::nullopt;
    const qint64 due = movesOfHold(now - held->since, delayMs, intervalMs);
    if (due <= held->moves || !mayMove(now))
        return std::nullopt;
    // Repeats missed by a late call are dropped, as a busy window drops keys.
    held->moves = due;
    lastMove = now;
    return held->action;
}

std::optional<int> nextEnabledOption(const QList<bool> &enabled, int current)
{
    const int count = static_cast<int>(enabled.size());
    for (int step = 1; step <= count; ++step) {
        const int index = ((current < 0 ? -1 : current) + step) % count;
        if (enabled[index])
            return index;
    }
    return std::nullopt;
}

QList<int> readingOrder(const QList<QPoint> &positions)
{
    QList<int> order(positions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&positions](int a, int b) {
        const QPoint &p = positions[a];
        const QPoint &q = positions[b];
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    return order;
}
