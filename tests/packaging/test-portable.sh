#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-portable.sh ARCHIVE ROOTFOLDER DEMO SCRATCH VERSION
# Checks the portable Linux archive in an overlay of the clean Debian 12 root
# (make-root.sh), which holds no Qt. Into it go only the system's libraries
# that the archive leaves out (those of a graphical desktop: GL, X11, Wayland,
# D-Bus, GLib, fonts), found by asking ldd on this machine; then the archive
# is unpacked into an empty folder whose path holds spaces and non-ASCII
# letters, and the folder moved elsewhere. There, ldd finds every library and
# no Qt, image library or libarchive outside the folder; quorvane-check --version runs;
# offscreen Quorvane starts, looking for plug-ins in the folder only, and waits in
# its box; on the X display in DISPLAY the "Error" box shows without a game,
# Return ends it with status 0, and in a copy of the game folder DEMO the
# window shows every demo picture. The README's glibc is the newest GLIBC_
# version that any binary in the archive asks for.
set -euo pipefail
archive=$1 rootfolder=$2 demo=$3 scratch=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
where=$scratch
. "$here/drive.sh"
. "$here/root.sh"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
[ -f "$archive" ] || fail "no archive $archive"
name=quorvane-$version-linux-x86_64
enter_root "$rootfolder" "$scratch"
keep_display

listed=$(tar -tzf "$archive")
[ -z "$(grep -v "^$name/" <<<"$listed" || true)" ] || fail "the archive holds files outside $name/"
for file in quorvane quorvane-check qt.conf README.md campaign-authors.md LICENSE.txt \
  licenses/LICENSES.txt licenses/LGPL-3 licenses/GPL-3 lib/libQt6Core.so.6 lib/libarchive.so.13 \
  licenses/libarchive13.copyright.txt lib/libSDL2-2.0.so.0 licenses/libsdl2-2.0-0.copyright.txt \
  plugins/platforms/libqxcb.so plugins/platforms/libqwayland-generic.so \
  plugins/imageformats/libqjpeg.so plugins/imageformats/libqgif.so plugins/imageformats/libqtiff.so; do
  grep -q -x "$name/$file" <<<"$listed" || fail "the archive lacks $file"
done
echo "the archive holds the programs, Qt's libraries and plug-ins, libarchive, SDL2, the README and the licences"

# Unpacked on this machine first: the libraries it leaves to the system, and
# the glibc that its binaries ask for.
host=$scratch/host
mkdir -p "$host"
tar -xzf "$archive" -C "$host"
binaries=$(find "$host/$name" -type f \( -name 'quorvane*' -o -name '*.so*' \) -exec sh -c \
  'file -b "$1" | grep -q ELF' sh {} \; -print | grep -v '\.svg$')
needed=$(for binary in $binaries; do ldd "$binary"; done | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' \
  | grep -v "^$host/" | sort -u)
packages=$(for library in $needed; do
  dpkg-query -S "$(readlink -f "$library")" 2>/dev/null || dpkg-query -S "$library"
done | cut -d: -f1 | sort -u)
glibc=$(for binary in $binaries; do objdump -T "$binary"; done | grep -o 'GLIBC_[0-9.]*' \
  | sed 's/GLIBC_//' | sort -V | tail -n 1)
grep -q "glibc $glibc\*\* or" "$host/$name/README.md" \
  || fail "its binaries need glibc $glibc, which the README does not say"
echo "its binaries ask for glibc $glibc at most, as the README says"

apt_in_root update >"$scratch/update.log" 2>&1 || { cat "$scratch/update.log"; fail "apt-get update"; }
# shellcheck disable=SC2086
apt_in_root install --no-install-recommends $packages >"$scratch/install.log" 2>&1 \
  || { tail -n 40 "$scratch/install.log"; fail "apt-get install of the system's libraries"; }
forbidden=$(in_root dpkg-query -W -f '${Package}\n' | grep -E '^libqt|^qt6|^libjpeg|^libtiff|^libwebp|^libarchive' || true)
[ -z "$forbidden" ] || fail "the system's libraries pulled in: $forbidden"
step "into the root: $(wc -w <<<"$packages") packages of the system's libraries, no Qt, no libarchive, no image library but libpng (the font library's)"

first="/home/player/Spiele/Große Kampagnen"
moved="/home/player/Neuer Ordner/Quorvane für Deck"
mkdir -p "$root$first" "$root$(dirname "$moved")"
cp "$archive" "$root/tmp/archive.tar.gz"
in_root -C "$first" tar -xzf /tmp/archive.tar.gz
in_root mv "$first/$name" "$moved"
[ -z "$(ls -A "$root$first")" ] || fail "unpacking left more than the archive's folder"
echo "unpacked into \"$first\" and moved to \"$moved\""

# ldd in the root: nothing missing, Qt and the image libraries from the folder.
for binary in $binaries; do
  inside=$moved/${binary#"$host/$name/"}
  resolved=$(in_root ldd "$inside") || fail "ldd $inside"
  if grep -q 'not found' <<<"$resolved"; then
    fail "ldd $inside: $(grep 'not found' <<<"$resolved")"
  fi
  outside=$(sed -n 's/^[[:space:]]*\([^ ]*\) => \(.*\) (0x[0-9a-f]*)$/\1 \2/p' <<<"$resolved" \
    | { grep -E '^lib(Qt6|icu|jpeg|png|tiff|webp|jbig|Lerc|deflate|archive|xml2)' || true; } \
    | while read -r library path; do
      case $(realpath -m "$root$path") in
        "$root$moved/lib/"*) ;;
        *) echo "$library $path" ;;
      esac
    done)
  [ -z "$outside" ] || fail "ldd $inside finds outside the folder: $outside"
done
echo "ldd: every library found, Qt's, the image libraries and libarchive in the folder ($(wc -w <<<"$binaries") binaries)"

[ "$(in_root "$moved/quorvane-check" --version)" = "quorvane-check $version" ] \
  || fail "quorvane-check --version says \"$(in_root "$moved/quorvane-check" --version)\""
echo "quorvane-check --version: quorvane-check $version"

# Offscreen, the box can be seen by no one: a start that fails (no platform
# plug-in, a missing library) ends at once, one that shows the box waits in it.
DISPLAY= QT_QPA_PLATFORM=offscreen start_in_root /home/player env QT_DEBUG_PLUGINS=1 "$moved/quorvane" \
  2>"$scratch/offscreen.log"
# Slowest seen: 0.14 s.
poll "package: waiting in its box" 30 waits_in_a_box || { tail -n 20 "$scratch/offscreen.log"; fail "offscreen, quorvane ended instead of waiting in its box"; }
kill "$quorvane"
wait "$quorvane" 2>/dev/null || true
# The folders Qt looked in for plug-ins: only the archive's.
searched=$(sed -n 's/.*checking directory path "\(.*\)" \.\.\.$/\1/p' "$scratch/offscreen.log")
grep -q -x -F "$moved/plugins/platforms" <<<"$searched" || fail "offscreen, Qt did not look in plugins/platforms"
outside=$(grep -v -F "$moved/" <<<"$searched" || true)
[ -z "$outside" ] || fail "offscreen, Qt looked for plug-ins outside the folder: $outside"
echo "offscreen: started, looking for plug-ins only in the folder, and waiting in its box"

start_in_root /home/player "$moved/quorvane"
close_error_box "$scratch/error-box.png"
wait_for_status 0
step "without a game: the Error box, closed by Return, status 0"

cp -r "$demo" "$root/home/player/game"
start_in_root /home/player/game "$moved/quorvane"
window=$(main_window)
show_demo_pictures "$window" "$scratch"
kill "$quorvane"
wait "$quorvane" 2>/dev/null || true
step "in the demo game folder: the 669 x 631 window, every demo picture shown"
