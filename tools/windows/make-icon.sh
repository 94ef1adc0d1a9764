#!/bin/sh
# SPDX-License-Identifier: MIT
# make-icon.sh: renders desktop/quorvane.svg into app/quorvane.ico, the icon
# that app/quorvane.rc puts into quorvane.exe. The .ico is kept in the
# repository so that a Windows build needs neither tool; run this after
# changing the SVG. Needs rsvg-convert (librsvg2-bin) and ImageMagick.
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
