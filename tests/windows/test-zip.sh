#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-zip.sh ZIP DEMO SCRATCH VERSION WINE EXITCODE
# Checks the player's zip: it holds what it must, every DLL that its
# programs and DLLs import is in it or Windows' own, both programs carry the
# icon and their version information (VERSION), and unpacked alone into an
# empty folder of a new Wine prefix (nothing else on the PATH) quorvane.exe
# runs on the windows platform: without a game it shows the "Error" box and
# ends with status 0 when Return closes it; started in a copy of the game
# folder DEMO it shows its 669 x 631 window, and clicking the campaigns shows
# each demo picture (JPEG, GIF, TIFF, PNG). Screenshots stay in SCRATCH.
# Runs in the new prefix WINEPREFIX (tests/windows/in-own-prefix.sh gives
# one) on the X display DISPLAY (tests/support/on-xvfb.sh gives one); the
# program's status is its exit code through EXITCODE (windows-status.sh).
set -euo pipefail
zip=$1 demo=$2 scratch=$3 version=$4 wine=$5 exitcode=$6
here=$(cd "$(dirname "$0")" && pwd)
where=$zip
. "$here/../packaging/drive.sh"
. "$here/wine-desktop.sh"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
[ -n "${WINEPREFIX:-}" ] || fail "no WINEPREFIX"

expected=(
  README.md campaign-authors.md LICENSE.txt quorvane.exe quorvane-check.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
  libarchive.dll zlib1.dll libbz2-1.dll liblzma-5.dll SDL2.dll
  platforms/qwindows.dll styles/qwindowsvistastyle.dll
  imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qtiff.dll imageformats/qico.dll
  licenses/LICENSES.txt licenses/LGPL-3 licenses/GPL-3 licenses/libarchive.copyright.txt
  licenses/zlib.copyright.txt licenses/bzip2.copyright.txt licenses/xz-utils.copyright.txt
  licenses/libsdl2.copyright.txt
)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$listed" = "$wanted" ] || fail "the zip's files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$listed") || true)"
echo "the zip holds the ${#expected[@]} expected files"

# Every DLL that a program or DLL of the zip imports is in the zip or is
# Windows' own (there in the prefix's system32, or an API set that Windows'
# loader maps), letter case ignored.
rm -rf "$scratch.unpacked"
unzip -q "$zip" -d "$scratch.unpacked"
system32=$WINEPREFIX/drive_c/windows/system32
shipped=$(cd "$scratch.unpacked" && find . -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')
windows_own=$(ls "$system32" | tr 'A-Z' 'a-z')
missing=$(find "$scratch.unpacked" \( -iname '*.exe' -o -iname '*.dll' \) -exec x86_64-w64-mingw32-objdump -p {} \; \
  | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u \
  | grep -v -x -F -e "$shipped" -e "$windows_own" | grep -v -E '^(api|ext)-ms-' || true)
[ -z "$missing" ] || fail "DLLs imported but neither in the zip nor Windows' own: $missing"
rm -rf "$scratch.unpacked"
echo "every DLL that the zip's programs and DLLs import is in it or Windows' own"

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
[ -n "$holds_icon" ] || fail "quorvane.exe does not hold the icon of app/quorvane.ico"
echo "quorvane.exe holds the icon"

# The version information: each key of its string table stands, in UTF-16,
# right before its value.
unzip -p "$zip" quorvane-check.exe >"$scratch-check.exe"
for program in "$scratch.exe" "$scratch-check.exe"; do
  strings -e l "$program" >"$program.strings"
  for pair in "ProductName=Quorvane" "ProductVersion=$version" "FileVersion=$version" \
    "LegalCopyright=Copyright (c) The Quorvane authors" "CompanyName=The Quorvane authors"; do
    grep -A 1 -x -F "${pair%%=*}" "$program.strings" | tail -n 1 | grep -q -x -F "${pair#*=}" \
      || fail "$(basename "$program"): no version information ${pair%%=*} \"${pair#*=}\""
  done
  grep -A 1 -x FileDescription "$program.strings" | tail -n 1 | grep -q . \
    || fail "$(basename "$program"): no FileDescription"
done
rm -f "$scratch.exe" "$scratch-check.exe" "$scratch.exe.strings" "$scratch-check.exe.strings"
echo "quorvane.exe and quorvane-check.exe carry the version information of $version"

rm -rf "$scratch"
mkdir -p "$scratch"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
program=$WINEPREFIX/drive_c/quorvane
mkdir "$program"
unzip -q "$zip" -d "$program"
step "the zip unpacked in C:\\quorvane of a new Wine prefix"
start_desktop || fail "no Wine desktop"

# start FOLDER: quorvane.exe started there, ended should it outlive its
# bound (slowest seen: 5.0 s).
start() {
  (cd "$1" && exec timeout 240 "$here/windows-status.sh" "$wine" "$exitcode" 'C:\quorvane\quorvane.exe') &
  quorvane=$!
}
# No game in the working folder and no Steam key in the new prefix.
start "$program"
close_error_box "$scratch/error-box.png"
wait_for_status 0
step "without a game: the Error box, closed by Return, status 0"

game=$WINEPREFIX/drive_c/game
cp -r "$demo" "$game"
start "$game"
window=$(main_window)
echo "with the game folder: the 669 x 631 window"
show_demo_pictures "$window" "$scratch"
step "every demo picture shown: JPEG, GIF, TIFF and PNG"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+F4
poll "package: program end" 30 is_gone || kill "$quorvane" 2>/dev/null || true
wait "$quorvane" 2>/dev/null || true
