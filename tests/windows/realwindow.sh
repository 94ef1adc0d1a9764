#!/bin/sh
# SPDX-License-Identifier: MIT
# realwindow.sh WINE REFERENCE PROGRAM SCREENSHOT
# The built program under Wine on the windows platform, as a user meets it, on
# the X display of on-xvfb.sh: its window found by its title and measured, a
# screenshot saved to SCREENSHOT and checked not blank, then a row, two options
# and Launch clicked with xdotool, and the stand-in game's record checked; then
# the same choices made with keys alone. The
# REFERENCE program (Windows) prepares the game folder and says where to click;
# the X tools run here, on the Linux side. Every wait is bounded.
set -eu
wine=$1 reference=$2 program=$3 screenshot=$4
game=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-realwindow.XXXXXX")
started=
cleanup() {
    if [ -n "$started" ]; then
        kill "$started" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
    rm -rf "$game"
}
trap cleanup EXIT
fail() {
    echo "realwindow.sh: $*" >&2
    [ -f "$game/program.log" ] && cat "$game/program.log" >&2
    exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
poll() {
    tries=$(($1 * 10))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

timeout 120 "$wine" "$reference" prepare "$game" >"$game/points" || fail "the reference did not prepare"
point() { sed -n "s/^$1 //p" "$game/points"; }

(cd "$game" && exec "$wine" "$program") >"$game/program.log" 2>&1 &
started=$!

found_window() {
    window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
poll 60 found_window || fail "no window titled Quorvane"
size=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 669x631 ] || fail "the window is $size, not 669x631"

# shoot FILE: a screenshot of the window that is not blank (text and frames
# give many colours); a half-drawn window is shot again.
shoot() {
    import -window "$window" "$1" 2>/dev/null || return 1
    [ "$(identify -format '%k' "$1")" -ge 16 ]
}
poll 30 shoot "$screenshot" || fail "the window stays blank"

# click STEP: clicks the point of STEP and waits until the window changes.
click() {
    set -- "$1" $(point "$1")
    [ $# -eq 3 ] || fail "no point for $1"
    import -window "$window" "ppm:$game/before.ppm"
    xdotool mousemove --window "$window" "$2" "$3" click 1
    changed() {
        import -window "$window" "ppm:$game/after.ppm" 2>/dev/null \
            && ! cmp -s "$game/before.ppm" "$game/after.ppm"
    }
    poll 10 changed || fail "the window did not change after the click on $1"
}
click expander
click row
click AdvancedRadioButton
click ZoeyRadioButton
set -- $(point LaunchButton)
xdotool mousemove --window "$window" "$1" "$2" click 1

ended() { ! kill -0 "$started" 2>/dev/null; }
poll 30 ended || fail "Quorvane did not end after Launch"
status=0
wait "$started" || status=$?
started=
[ "$status" -eq 0 ] || fail "Quorvane ended with status $status"
poll 10 test -f "$game/left4dead-arguments.txt" || fail "the game did not start"
timeout 60 "$wine" "$reference" verify "$game" || fail "the game's record differs"

# The same with key presses alone, sent where the X focus is: a campaign's
# second map, Advanced and Zoey chosen, Return on Launch. No window manager
# runs on this display to give the new window the focus: do as one does.
rm -f "$game/left4dead-arguments.txt" "$game/left4dead-started.txt"
(cd "$game" && exec "$wine" "$program") >"$game/program.log" 2>&1 &
started=$!
poll 60 found_window || fail "no window titled Quorvane for the keys"
poll 30 shoot "$game/keys-start.png" || fail "the window stays blank for the keys"
xdotool windowfocus --sync "$window"
# Cooperative opened, down past Harbor Run to Tide Lines, opened, down to its
# second map; Tab to Normal, up to Easy, right to Advanced; Tab to Random,
# down to Bill and Louis, right to Zoey; Tab to Launch.
xdotool key --delay 100 Right Down Down Right Down Down Tab Up Right Tab Down Down Right Tab Return
poll 30 ended || fail "Quorvane did not end after Return on Launch"
status=0
wait "$started" || status=$?
started=
[ "$status" -eq 0 ] || fail "Quorvane ended with status $status after the keys"
poll 10 test -f "$game/left4dead-arguments.txt" || fail "the game did not start from the keys"
timeout 60 "$wine" "$reference" verify-keys "$game" || fail "the game's record differs after the keys"
echo "realwindow.sh: window 669x631 shown, screenshot $screenshot, launches by mouse and by keys recorded as expected"
