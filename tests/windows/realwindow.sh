#!/bin/sh
# SPDX-License-Identifier: MIT
# realwindow.sh WINE EXITCODE REFERENCE PROGRAM SCREENSHOT
# The built program under Wine on the windows platform, as a user meets it, on
# the X display of on-xvfb.sh: its window found by its title and measured, a
# screenshot saved to SCREENSHOT and checked not blank, then a row, two options
# and Launch clicked with xdotool, and the stand-in game's record checked; then
# the same choices made with keys alone; then the program started with a
# downloaded pack's path, as "Open with" starts it, and its question answered. The
# REFERENCE program (Windows) prepares the game folder and says where to click;
# the X tools run here, on the Linux side. Each Windows program's status is
# its exit code through EXITCODE (windows-status.sh). Every wait is bounded; each bound
# is at least three times the slowest time seen under ./dev.sh stress (the
# figure beside it).
set -eu
wine=$1 exitcode=$2 reference=$3 program=$4 screenshot=$5
here=$(dirname "$0")
# windows PROGRAM [ARGUMENTS...]: runs it, its exit code the status.
windows() { "$here/windows-status.sh" "$wine" "$exitcode" "$@"; }
where=$program
. "$(dirname "$0")/../support/timebound.sh"
. "$(dirname "$0")/wine-desktop.sh"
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

start_desktop || fail "no Wine desktop"
# Slowest seen: 6.3 s.
timed "wine reference prepare" 120 "$here/windows-status.sh" "$wine" "$exitcode" "$reference" prepare "$game" >"$game/points" \
    || fail "the reference did not prepare"
point() { sed -n "s/^$1 //p" "$game/points"; }

(cd "$game" && windows "$program") >"$game/program.log" 2>&1 &
started=$!

found_window() {
    window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
# Slowest seen: 2.6 s.
poll "wine real window shown" 60 found_window || fail "no window titled Quorvane"
size=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 669x631 ] || fail "the window is $size, not 669x631"

# shoot FILE: a screenshot of the window that is not blank (text and frames
# give many colours); a half-drawn window is shot again.
shoot() {
    import -window "$window" "$1" 2>/dev/null || return 1
    [ "$(identify -format '%k' "$1")" -ge 16 ]
}
# Slowest seen: 0.54 s.
poll "wine real window painted" 30 shoot "$screenshot" || fail "the window stays blank"

# The program's icon, which Wine hands to X as _NET_WM_ICON (each icon its
# width, height and ARGB pixels): the one of 32 x 32 pixels shows the tile's
# #1c2e44 in its darker lower half, at (6, 28).
has_icon() {
    xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | awk -F' = ' '
        NF == 2 {
            n = split($2, v, ", ")
            for (at = 1; at + 1 <= n; at += 2 + v[at] * v[at + 1]) {
                if (v[at] == 32 && v[at + 1] == 32) {
                    p = v[at + 2 + 28 * 32 + 6]
                    r = int(p / 65536) % 256; g = int(p / 256) % 256; b = p % 256
                    if (r > 20 && r < 36 && g > 38 && g < 54 && b > 60 && b < 76) found = 1
                }
            }
        }
        END { exit !found }'
}
# Slowest seen: 16 ms.
poll "wine real window icon" 30 has_icon || fail "the window has no icon of the program's 32 x 32"

# click STEP: clicks the point of STEP and waits until the window changes.
# Slowest seen: 0.14 s.
click() {
    set -- "$1" $(point "$1")
    [ $# -eq 3 ] || fail "no point for $1"
    import -window "$window" "ppm:$game/before.ppm"
    xdotool mousemove --window "$window" "$2" "$3" click 1
    changed() {
        import -window "$window" "ppm:$game/after.ppm" 2>/dev/null \
            && ! cmp -s "$game/before.ppm" "$game/after.ppm"
    }
    poll "wine real window click seen" 10 changed || fail "the window did not change after the click on $1"
}
click expander
click row
click AdvancedRadioButton
click ZoeyRadioButton
set -- $(point LaunchButton)
xdotool mousemove --window "$window" "$1" "$2" click 1

ended() { ! kill -0 "$started" 2>/dev/null; }
# Slowest seen: 0.22 s.
poll "wine real window end after Launch" 30 ended || fail "Quorvane did not end after Launch"
status=0
wait "$started" || status=$?
started=
[ "$status" -eq 0 ] || fail "Quorvane ended with status $status"
# Slowest seen: 0.12 s.
poll "wine real window game record" 10 test -f "$game/left4dead-arguments.txt" \
    || fail "the game did not start"
# Slowest seen: 1.5 s.
timed "wine reference verify" 60 "$here/windows-status.sh" "$wine" "$exitcode" "$reference" verify "$game" \
    || fail "the game's record differs"

# The same with key presses alone, sent where the X focus is: a campaign's
# second map, Advanced and Zoey chosen, Return on Launch. No window manager
# runs on this display to give the new window the focus: do as one does.
rm -f "$game/left4dead-arguments.txt" "$game/left4dead-started.txt"
(cd "$game" && windows "$program") >"$game/program.log" 2>&1 &
started=$!
poll "wine real window shown" 60 found_window || fail "no window titled Quorvane for the keys"
poll "wine real window painted" 30 shoot "$game/keys-start.png" || fail "the window stays blank for the keys"
xdotool windowfocus --sync "$window"
# Cooperative opened, down past Harbor Run to Tide Lines, opened, down to its
# second map; Tab to Normal, up to Easy, right to Advanced; Tab to Random,
# down to Bill and Louis, right to Zoey; Tab to Launch.
xdotool key --delay 100 Right Down Down Right Down Down Tab Up Right Tab Down Down Right Tab Return
poll "wine real window end after Launch" 30 ended || fail "Quorvane did not end after Return on Launch"
status=0
wait "$started" || status=$?
started=
[ "$status" -eq 0 ] || fail "Quorvane ended with status $status after the keys"
poll "wine real window game record" 10 test -f "$game/left4dead-arguments.txt" \
    || fail "the game did not start from the keys"
timed "wine reference verify" 60 "$here/windows-status.sh" "$wine" "$exitcode" "$reference" verify-keys "$game" \
    || fail "the game's record differs after the keys"

# What a file manager's "Open with" does: the program started with a
# downloaded pack's Windows path, in a folder whose name is not ASCII;
# Return on the question installs it.
install=$game/install
mkdir "$install"
timed "wine reference prepare" 120 "$here/windows-status.sh" "$wine" "$exitcode" "$reference" prepare-install "$install" \
    || fail "the reference did not prepare the install"
pack="Z:$(printf '%s' "$install/downloads/Téléchargements/Frost Line/frost line.vpk" | tr / '\\')"
(cd "$install" && windows "$program" "$pack") >"$game/program.log" 2>&1 &
started=$!
found_question() {
    question=$(xdotool search --onlyvisible --name '^Install$' 2>/dev/null | head -n 1)
    [ -n "$question" ]
}
poll "wine real window shown" 60 found_question || fail "no question titled Install"
xdotool windowfocus --sync "$question"
xdotool key Return
# The question goes first, the pack is put in place after its writing.
installed() { ! found_question && test -f "$install/left4dead/addons/frost line.vpk"; }
poll "wine real window click seen" 10 installed || fail "no pack installed after Return"
timed "wine reference verify" 60 "$here/windows-status.sh" "$wine" "$exitcode" "$reference" verify-install "$install" \
    || fail "the pack was not installed"
found_window || fail "no window titled Quorvane after the install"
ended && fail "Quorvane ended after the install"
echo "realwindow.sh: window 669x631 shown, screenshot $screenshot, launches by mouse and by keys recorded as expected, a pack opened with Quorvane installed"
