# SPDX-License-Identifier: MIT
# Sourced by the package tests: drives Quorvane's windows on the X display in
# DISPLAY with the X tools, whether the program runs under Wine or in a
# Debian root. Each test sets `quorvane` to the process id of the program it
# started. No window manager runs: xdotool gives the focus itself.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
test_started=$SECONDS
step() { echo "$* ($((SECONDS - test_started)) s)"; }

# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}
# keep_display: the X server of on-xvfb.sh ends when its last client goes;
# this client stays until the test ends, so that a program's end is not the
# display's.
keep_display() {
  xprop -root -spy >/dev/null 2>&1 &
  display_keeper=$!
}
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
is_shown() { [ -n "$(shown "$1")" ]; }
is_gone() { ! kill -0 "$quorvane" 2>/dev/null; }

# close_error_box SHOT: waits for the box titled Error, keeps its picture in
# SHOT and closes it with Return; a box just shown may ignore keys for a
# moment, so Return is pressed again while the program runs.
close_error_box() {
  poll 60 is_shown Error || fail "no window titled Error appeared"
  local box
  box=$(shown Error)
  import -window "$box" "$1"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    poll 2 is_gone && return 0
  done
  fail "Return did not close the Error box"
}

# wait_for_status STATUS: the program ends, with STATUS.
wait_for_status() {
  poll 30 is_gone || fail "the program did not end"
  local status=0
  wait "$quorvane" || status=$?
  [ "$status" -eq "$1" ] || fail "the program ended with status $status"
}

# main_window: the id of Quorvane's window, once it is shown at its size.
main_window() {
  poll 60 is_shown Quorvane || fail "no window titled Quorvane appeared"
  local window
  window=$(shown Quorvane)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH x $HEIGHT" = "669 x 631" ] || fail "the window is $WIDTH x $HEIGHT, not 669 x 631"
  echo "$window"
}

# show_demo_pictures WINDOW SCRATCH: clicks down the demo's campaign list
# until each demo picture (JPEG, GIF, TIFF, PNG) has been shown, known by the
# colour at its top (its gradient's start) at the top centre of the picture
# label (280,70 375 x 500; a picture of 360 x 300 shown centred starts at y
# 170). Screenshots of each stay in SCRATCH.
show_demo_pictures() {
  local window=$1 scratch=$2 shot=$2/window.png
  # The tree starts with its three mode rows collapsed: a click on the first
  # one gives the tree the focus; End, Right, Up, Right, Up, Right unfold them
  # all from the last up.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" 40 78 click 1
  sleep 0.5
  xdotool key End Right Up Right Up Right
  sleep 0.5
  local -A pictures=(
    [ashfall_ridge.jpg]="246 160 77" [harbor_lights.jpg]="32 58 96"
    [saltmarsh_crossing.gif]="154 209 212" [signal_tower.tif]="201 214 223"
    [lantern_quarry.png]="47 72 88" [pictures/greenhouse_siege.png]="168 230 163"
  )
  local -A seen=()
  local y found name
  local pass
  # Every few pixels down the tree (10,70 251 x 221): mode rows only show
  # their count, campaign and chapter rows their picture. The rows of the
  # demo's mission files make the tree taller than its view: a pass down the
  # view is followed by a scroll of the wheel and another pass.
  for pass in 1 2 3; do
    for y in $(seq 76 6 286); do
      xdotool mousemove --window "$window" 120 "$y" click 1
      sleep 0.3
      import -window "$window" "$shot"
      found=$(convert "$shot" -format '%[fx:int(255*p{467,175}.r)] %[fx:int(255*p{467,175}.g)] %[fx:int(255*p{467,175}.b)]' info:)
      for name in "${!pictures[@]}"; do
        if [ -z "${seen[$name]:-}" ] && near "$found" "${pictures[$name]}"; then
          seen[$name]=$y
          cp "$shot" "$scratch/$(basename "$name" | tr . _).png"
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
}

# near "R G B" "R G B": each channel within 12.
near() {
  local a b i
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le 12 ] && [ $((b[i] - a[i])) -le 12 ] || return 1
  done
}
