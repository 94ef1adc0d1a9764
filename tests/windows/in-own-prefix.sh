#!/bin/sh
# SPDX-License-Identifier: MIT
# in-own-prefix.sh TEMPLATE COMMAND [ARGUMENTS...]
# Runs COMMAND in a Wine prefix of its own, so that no test shares a
# wineserver, a registry or a desktop with another: a copy of TEMPLATE (made
# by wine-prefix.sh) beside it, which costs neither the time nor the 700 MB of
# a new prefix. The DLLs (system32, syswow64, winsxs: nearly all of it) are
# hard links, as Wine only reads them; every other file is copied, as Wine
# writes some in place (a registry file that has several links, win.ini).
# Without the caller's display: a test that needs one gets its own from
# on-xvfb.sh. The prefix's wineserver is ended and the copy removed
# afterwards.
set -eu
template=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
prefix=$(mktemp -d "$template-run.XXXXXX")
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
rmdir "$prefix"
cp -al "$template" "$prefix"
(cd "$prefix" && find . -type f ! -path './drive_c/windows/system32/*' \
    ! -path './drive_c/windows/syswow64/*' ! -path './drive_c/windows/winsxs/*' \
    -exec sh -c 'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' sh {} +)
export WINEPREFIX="$prefix"
unset DISPLAY

status=0
"$@" || status=$?
exit "$status"
