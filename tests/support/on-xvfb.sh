#!/bin/sh
# SPDX-License-Identifier: MIT
# on-xvfb.sh COMMAND [ARGUMENTS...]
# Runs COMMAND on a private Xvfb display and ends the server afterwards. The
# server picks a free display number itself (-displayfd), so runs in parallel,
# ours or anyone's on the machine, never collide; only clients holding its
# cookie may connect. It lives exactly as long as this script: ended on exit,
# and by the kernel should the script be killed (a parent-death signal). Not
# -terminate: that ends the server whenever its last client goes, as happens
# between two programs of a test (a Wine program's connections close with its
# desktop), and the next one then finds no display. A server that does not
# come up is tried again, twice at most, saying why.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-xvfb.XXXXXX")
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
    fi
}
cleanup() {
    stop_server
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XAUTHORITY="$scratch/Xauthority"
: >"$XAUTHORITY"
cookie=$(mcookie)
# The server accepts every cookie in its file, whatever display the entry names.
xauth -q add :0 MIT-MAGIC-COOKIE-1 "$cookie"

# start_server: the display number once the server accepts clients (it
# writes the number then), or nothing when it ended first.
start_server() {
    rm -f "$scratch/display"
    mkfifo "$scratch/display"
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp \
        -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/server.log" &
    server=$!
    number=
    read -r number <"$scratch/display" || true
}
attempt=1
start_server
while [ -z "$number" ] && [ "$attempt" -le 2 ]; do
    echo "on-xvfb.sh: Xvfb did not start, trying again ($attempt of 2):" >&2
    cat "$scratch/server.log" >&2
    stop_server
    attempt=$((attempt + 1))
    start_server
done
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
