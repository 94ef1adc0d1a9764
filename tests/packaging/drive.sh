# SPDX-License-Identifier: MIT
# Sourced by the package tests: drives Quorvane's windows on the X display in
# DISPLAY with the X tools, whether the program runs under Wine or in a
# Debian root. Each test sets `quorvane` to the process id of the program it
# started, and `where` to a path in its build. No window manager runs:
# xdotool gives the focus itself. Every wait is for an event, bounded by at
# least three times the slowest time seen under ./dev.sh stress (the figure
# beside it; tests/support/timebound.sh notes them).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/../support/timebound.sh"
test_started=$SECONDS
step() { echo "$* ($((SECONDS - test_started)) s)"; }

# keep_display: a client that stays until the test ends; on-xvfb.sh's server
# no longer ends with its last client, this only keeps a display that a
# program's end leaves without clients in use the same way.
keep_display() {
  xprop -root -spy >/dev/null 2>&1 &
  display_keeper=$!
}
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
is_shown() { [ -n "$(shown "$1")" ]; }
is_gone() { ! kill -0 "$quorvane" 2>/dev/null; }

# waits_in_a_box: the program runs on, its platform plug-in loaded, asleep in
# its event loop (the box's), which a start that fails never reaches.
waits_in_a_box() {
  is_gone && return 1
  grep -q -E 'libq(offscreen|xcb)\.so|platforms/q' "/proc/$quorvane/maps" 2>/dev/null || return 1
  [ "$(cut -d ' ' -f 3 "/proc/$quorvane/stat" 2>/dev/null)" = S ]
}

# close_error_box SHOT: waits for the box titled Error, keeps its picture in
# SHOT and closes it with Return; a box just shown may ignore keys for a
# moment, so Return is pressed again while the program runs.
close_error_box() {
  # Slowest seen: 3.8 s.
  poll "package: window shown" 60 is_shown Error || fail "no window titled Error appeared"
  local box
  box=$(shown Error)
  import -window "$box" "$1"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    # Slowest seen: 2.4 s (pinned to 2 cores).
    poll "package: end after Return" 8 is_gone && return 0
  done
  fail "Return did not close the Error box"
}

# wait_for_status STATUS: the program ends, with STATUS.
wait_for_status() {
  # Slowest seen: 2.1 s.
  poll "package: program end" 30 is_gone || fail "the program did not end"
  local status=0
  wait "$quorvane" || status=$?
  [ "$status" -eq "$1" ] || fail "the program ended with status $status"
}

# main_window: the id of Quorvane's window, once it is shown at its size.
main_window() {
  poll "package: window shown" 60 is_shown Quorvane || fail "no window titled Quorvane appeared"
  local window
  window=$(shown Quorvane)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH x $HEIGHT" = "669 x 631" ] || fail "the window is $WIDTH x $HEIGHT, not 669 x 631"
  echo "$window"
}

# show_demo_pictures WINDOW SCRATCH: walks down the rows of the demo's campaign
# list until each demo picture (JPEG, GIF, TIFF, PNG) has been shown, known by
# the colour at its top (its gradient's start) at the top centre of the
# picture label (280,70 375 x 500; a picture of 360 x 300 shown centred
# starts at y 170). After each key it waits until the details panel has
# changed and the window has settled. Screenshots of each stay in SCRATCH.
show_demo_pictures() {
  demo_window=$1
  local scratch=$2
  demo_shot=$scratch/window.ppm demo_scratch=$scratch
  # The tree starts with its three mode rows collapsed: a click on the first
  # one gives the tree the focus and shows that mode in the panel; End, Right,
  # Up, Right, Up, Right unfold them all from the last up.
  xdotool windowfocus --sync "$demo_window" 2>/dev/null || true
  press panel mousemove --window "$demo_window" 40 78 click 1 \
    || fail "the click on the first row changed nothing"
  press window key End Right Up Right Up Right || fail "the keys unfolded nothing"
  local -A pictures=(
    [ashfall_ridge.jpg]="246 160 77" [harbor_lights.jpg]="32 58 96"
    [saltmarsh_crossing.gif]="154 209 212" [signal_tower.tif]="201 214 223"
    [lantern_quarry.png]="47 72 88" [pictures/greenhouse_siege.png]="168 230 163"
  )
  local -A seen=()
  local row found name
  # Down from the first row, one row at a time: the details panel follows
  # the current row, mode rows show their count, campaign rows their
  # picture, and each row's panel differs from the one before. The tree
  # scrolls with the current row, so rows out of its view come into it (the
  # demo's add-on and stand-ins for the game's own campaigns make it taller
  # than its view).
  for row in $(seq 1 40); do
    press panel key Down || fail "Down to row $row changed nothing"
    found=$(convert "$demo_shot" -format '%[fx:int(255*p{467,175}.r)] %[fx:int(255*p{467,175}.g)] %[fx:int(255*p{467,175}.b)]' info:)
    for name in "${!pictures[@]}"; do
      if [ -z "${seen[$name]:-}" ] && near "$found" "${pictures[$name]}"; then
        seen[$name]=$row
        convert "$demo_shot" "$scratch/$(basename "$name" | tr . _).png"
      fi
    done
    [ ${#seen[@]} -lt ${#pictures[@]} ] || break
  done
  for name in "${!pictures[@]}"; do
    [ -n "${seen[$name]:-}" ] || fail "no row showed $name (screenshots in $scratch)"
  done
}

capture() { import -window "$demo_window" "ppm:$demo_shot" 2>/dev/null; }
# panel FILE: the details panel (right of the tree) of the last shot.
panel() { convert "$demo_shot" -crop 390x560+275+60 +repage "ppm:$1"; }
# changed: the window, or with `panel` its details panel, differs from the
# shot before the last key or click.
changed() {
  capture || return 1
  if [ "$watched" = panel ]; then
    panel "$demo_scratch/now.ppm" && ! cmp -s "$demo_scratch/before.ppm" "$demo_scratch/now.ppm"
  else
    ! cmp -s "$demo_scratch/before.ppm" "$demo_shot"
  fi
}
# settled: two shots in a row agree.
settled() {
  cp "$demo_shot" "$demo_scratch/previous.ppm"
  capture && cmp -s "$demo_scratch/previous.ppm" "$demo_shot"
}
# press window|panel XDOTOOL-ARGUMENTS...: sends a key or a click with
# xdotool, then waits until the window (or its details panel) has changed and
# settled; fails when it does not change.
press() {
  watched=$1
  shift
  capture
  if [ "$watched" = panel ]; then panel "$demo_scratch/before.ppm"; else cp "$demo_shot" "$demo_scratch/before.ppm"; fi
  xdotool "$@"
  # Slowest seen: 0.30 s.
  poll "package: window change after a click" 10 changed || return 1
  poll "package: window change after a click" 10 settled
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
