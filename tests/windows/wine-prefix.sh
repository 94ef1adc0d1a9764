#!/bin/sh
# SPDX-License-Identifier: MIT
# wine-prefix.sh FOLDER: makes a new Wine prefix in FOLDER, replacing any
# earlier one, that says Windows 10 (Qt 6 wants it), and waits until its
# wineserver has ended; each test runs in a copy of it (in-own-prefix.sh).
# Made without a display, so that nothing in it waits for one. A prefix that
# does not come up (wineboot or winecfg failing, or not ending in time) is
# made again, twice at most, saying why. Each bound is at least three times
# the slowest time seen under ./dev.sh stress (the figure beside it).
set -eu
export WINEPREFIX="$1"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
where=$WINEPREFIX
. "$(dirname "$0")/../support/timebound.sh"

# make_prefix: whether the prefix came up; `failure` says why not.
make_prefix() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Slowest seen: 12 s.
    timed "wine prefix: wineboot" 240 wine wineboot -i || {
        failure="wineboot -i ended with status $?"
        return 1
    }
    # Slowest seen: 0.51 s.
    timed "wine prefix: winecfg" 60 wine winecfg -v win10 || {
        failure="winecfg -v win10 ended with status $?"
        return 1
    }
    # Slowest seen: 5.3 s.
    timed "wine prefix: server end" 60 wineserver -w || {
        failure="its wineserver did not end (status $?)"
        return 1
    }
}

attempt=0
until make_prefix; do
    attempt=$((attempt + 1))
    if [ "$attempt" -gt 2 ]; then
        echo "wine-prefix.sh: the prefix did not come up: $failure" >&2
        exit 1
    fi
    echo "wine-prefix.sh: the prefix did not come up ($failure), making it again ($attempt of 2)" >&2
done
