#!/bin/sh
# SPDX-License-Identifier: MIT
# make-icon.sh: renders desktop/quorvane.svg into app/quorvane.ico, the icon
# that app/quorvane.rc puts into quorvane.exe, and into app/icons/*.png, the
# window's icon where Qt has no SVG icon engine (the Windows build's Qt has
# none; on Linux it comes with libqt6svg6). Both are kept in the repository so
# that a build needs neither tool; run this after changing the SVG. Needs
# rsvg-convert (librsvg2-bin) and ImageMagick.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-icon.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The sizes Windows' shell asks for: small and large icons, tiles, 256 for high DPI.
pictures=
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert -w "$size" -h "$size" -o "$scratch/$size.png" "$top/desktop/quorvane.svg"
    pictures="$pictures $scratch/$size.png"
done
# -strip leaves out time stamps, so the same SVG gives the same bytes.
# shellcheck disable=SC2086
convert $pictures -strip "$top/app/quorvane.ico"
echo "wrote $top/app/quorvane.ico"
# A title bar's, a task bar's and a task switcher's sizes; Qt scales the
# nearest larger one for any other.
mkdir -p "$top/app/icons"
for size in 16 32 48 256; do
    cp "$scratch/$size.png" "$top/app/icons/quorvane-$size.png"
done
echo "wrote $top/app/icons/quorvane-{16,32,48,256}.png"
