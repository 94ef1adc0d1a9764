#!/bin/sh
# SPDX-License-Identifier: MIT
# on-xvfb.sh COMMAND [ARGUMENTS...]
# Runs COMMAND on a private Xvfb display and ends the server afterwards. The
# server picks a free display number itself (-displayfd), so runs in parallel
# never collide; only clients holding its cookie may connect; and it ends by
# itself when its last client goes (-terminate), should this script be killed.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-xvfb.XXXXXX")
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XAUTHORITY="$scratch/Xauthority"
: >"$XAUTHORITY"
cookie=$(mcookie)
# The server accepts every cookie in its file, whatever display the entry names.
xauth -q add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$scratch/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -terminate -screen 0 1024x768x24 \
    3>"$scratch/display" 2>"$scratch/server.log" &
server=$!
number=
read -r number <"$scratch/display" || true
if [ -z "$number" ]; then
    echo "on-xvfb.sh: Xvfb did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
fi
xauth -q add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$number"

status=0
"$@" || status=$?
exit "$status"
