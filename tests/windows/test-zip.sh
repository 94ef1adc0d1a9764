#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-zip.sh ZIP DEMO SCRATCH
# Checks the player's zip: it holds what it must, and unpacked alone into an
# empty folder of a new Wine prefix (nothing else on the PATH) quorvane.exe
# runs on the windows platform: without a game it shows the "Error" box and
# ends with status 0 when Return closes it; started in a copy of the game
# folder DEMO it shows its 669 x 631 window, and clicking the campaigns shows
# each demo picture (JPEG, GIF, TIFF, PNG). Screenshots stay in SCRATCH.
# Runs on the X display in DISPLAY (tests/realwindow/on-xvfb.sh gives one),
# which every Wine process of the prefix shares.
set -euo pipefail
zip=$1 demo=$2 scratch=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"

expected=(
  README.md LICENSE.txt quorvane.exe quorvane-check.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
  platforms/qwindows.dll styles/qwindowsvistastyle.dll
  imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qtiff.dll imageformats/qico.dll
  licenses/LICENSES.txt licenses/LGPL-3 licenses/GPL-3
)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$listed" = "$wanted" ] || fail "the zip's files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$listed") || true)"
echo "the zip holds the ${#expected[@]} expected files"

# The icon's 256-pixel picture, a PNG at the end of app/quorvane.ico, stands
# byte for byte in quorvane.exe's resources. (grep splits at line ends, so the
# signature is sought up to its \r.)
icon=$(dirname "$0")/../../app/quorvane.ico
png_offsets() { LC_ALL=C grep -obUa $'\x89PNG\r' "$1" | cut -d: -f1; }
unzip -p "$zip" quorvane.exe >"$scratch.exe"
icon_at=$(png_offsets "$icon" | head -n 1)
length=$(($(stat -c %s "$icon") - icon_at))
holds_icon=
for at in $(png_offsets "$scratch.exe"); do
  cmp -s <(tail -c "$length" "$icon") <(tail -c +$((at + 1)) "$scratch.exe" | head -c "$length") \
    && holds_icon=yes
done
rm -f "$scratch.exe"
[ -n "$holds_icon" ] || fail "quorvane.exe does not hold the icon of app/quorvane.ico"
echo "quorvane.exe holds the icon"
started=$SECONDS

rm -rf "$scratch"
mkdir -p "$scratch"
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT
timeout 240 wineboot -i
timeout 60 wine winecfg -v win10
program=$WINEPREFIX/drive_c/quorvane
mkdir "$program"
unzip -q "$zip" -d "$program"
echo "a new Wine prefix with the zip unpacked in C:\\quorvane ($((SECONDS - started)) s)"

# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
is_shown() { [ -n "$(shown "$1")" ]; }
is_gone() { ! kill -0 "$quorvane" 2>/dev/null; }
start() {
  (cd "$1" && exec timeout 120 wine 'C:\quorvane\quorvane.exe') &
  quorvane=$!
}
finish() {
  poll 30 is_gone || fail "quorvane.exe did not end"
  local status=0
  wait "$quorvane" || status=$?
  [ "$status" -eq 0 ] || fail "quorvane.exe ended with status $status"
}

# No game in the working folder and no Steam key in the new prefix.
start "$program"
poll 60 is_shown Error || fail "no window titled Error appeared"
box=$(shown Error)
import -window "$box" "$scratch/error-box.png"
# A box just shown may ignore keys for a moment: press again while it stays.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  poll 2 is_gone && break
done
finish
echo "without a game: the Error box, closed by Return, status 0 ($((SECONDS - started)) s)"

game=$WINEPREFIX/drive_c/game
cp -r "$demo" "$game"
start "$game"
poll 60 is_shown Quorvane || fail "no window titled Quorvane appeared"
window=$(shown Quorvane)
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH x $HEIGHT" = "669 x 631" ] || fail "the window is $WIDTH x $HEIGHT"
echo "with the game folder: the 669 x 631 window"

# colour X Y [SHOT]: "R G B" of the window's pixel at X,Y.
shot=$scratch/window.png
colour() {
  convert "$shot" -format '%[fx:int(255*p{'"$1,$2"'}.r)] %[fx:int(255*p{'"$1,$2"'}.g)] %[fx:int(255*p{'"$1,$2"'}.b)]' info:
}
capture() { import -window "$window" "$shot"; }

# The tree starts with its three mode rows collapsed: a click on the first one
# gives the tree the focus; End, Right, Up, Right, Up, Right unfold them all
# from the last up.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 40 78 click 1
sleep 0.5
xdotool key End Right Up Right Up Right
sleep 0.5

# The demo's pictures by the colour at the top of each (its gradient's start),
# seen at their top centre in the picture label (280,70 375 x 500; a picture
# of 360 x 300 shown centred starts at y 170).
declare -A pictures=(
  [ashfall_ridge.jpg]="246 160 77" [harbor_lights.jpg]="32 58 96"
  [saltmarsh_crossing.gif]="154 209 212" [signal_tower.tif]="201 214 223"
  [lantern_quarry.png]="47 72 88" [pictures/greenhouse_siege.png]="168 230 163"
)
near() {
  local a b
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  local i
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le 12 ] && [ $((b[i] - a[i])) -le 12 ] || return 1
  done
}
declare -A seen=()
# Click every few pixels down the tree (10,70 251 x 221): mode rows only show
# their count, campaign and chapter rows their picture. The rows of the
# demo's mission files make the tree taller than its view: a pass down the
# view is followed by a scroll of the wheel and another pass.
for pass in 1 2 3; do
  for y in $(seq 76 6 286); do
    xdotool mousemove --window "$window" 120 "$y" click 1
    sleep 0.3
    capture
    found=$(colour 467 175)
    for name in "${!pictures[@]}"; do
      if near "$found" "${pictures[$name]}" && [ -z "${seen[$name]:-}" ]; then
        seen[$name]=$y
        cp "$shot" "$scratch/$(basename "$name" | tr . _).png"
        echo "row at y $y (pass $pass) shows $name"
      fi
    done
    [ ${#seen[@]} -lt ${#pictures[@]} ] || break 2
  done
  xdotool mousemove --window "$window" 120 180 click --repeat 5 5
  sleep 0.3
done
for name in "${!pictures[@]}"; do
  [ -n "${seen[$name]:-}" ] || fail "no row showed $name (screenshots in $scratch)"
done
echo "every demo picture shown: JPEG, GIF, TIFF and PNG ($((SECONDS - started)) s)"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+F4
poll 30 is_gone || kill "$quorvane" 2>/dev/null || true
wait "$quorvane" 2>/dev/null || true
