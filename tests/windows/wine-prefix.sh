#!/bin/sh
# SPDX-License-Identifier: MIT
# wine-prefix.sh FOLDER: makes a new Wine prefix in FOLDER, replacing any
# earlier one, that says Windows 10 (Qt 6 wants it), and waits until its
# wineserver has ended, so that the tests start their own with their display.
set -eu
export WINEPREFIX="$1"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$(dirname "$WINEPREFIX")"
wine wineboot -i
wine winecfg -v win10
wineserver -w
