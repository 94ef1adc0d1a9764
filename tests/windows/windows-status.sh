#!/bin/sh
# SPDX-License-Identifier: MIT
# windows-status.sh WINE EXITCODE PROGRAM [ARGUMENTS...]
# Runs the Windows PROGRAM under WINE through EXITCODE (exitcode.exe) and
# ends with PROGRAM's exit code as the wineserver knows it, not with the
# status of its Linux process, which the wineserver may have killed on a
# loaded machine after PROGRAM had ended. A code whose low byte is 0 but is
# not 0 (a status holds a byte) ends with 1.
set -eu
wine=$1 exitcode=$2
shift 2
result=$(mktemp "${TMPDIR:-/tmp}/quorvane-exitcode.XXXXXX")
trap 'rm -f "$result"' EXIT
: >"$result"
status=0
"$wine" "$exitcode" "Z:$result" "$@" || status=$?
if [ -s "$result" ]; then
    code=$(tr -d '\r\n' <"$result")
    [ "$code" -eq 0 ] || [ $((code % 256)) -ne 0 ] || code=1
    exit $((code % 256))
fi
echo "windows-status.sh: no exit code from $1 (status $status)" >&2
exit "$status"
