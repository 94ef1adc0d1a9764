#!/bin/sh
# SPDX-License-Identifier: MIT
# windows-status.sh WINE EXITCODE PROGRAM [ARGUMENTS...]
# Runs the Windows PROGRAM under WINE through EXITCODE (exitcode.exe) and
# ends with PROGRAM's exit code as the wineserver knows it, not with the
# status of its Linux process, which the wineserver may have killed on a
# loaded machine after PROGRAM had ended. A code whose low byte is 0 but is
# not 0 (a status holds a byte) ends with 1. When Wine could not start a
# PROGRAM that is there (CreateProcess failed, as it did once in ten stress
# runs with error 1359, an internal error), nothing of PROGRAM has run: it
# is started again, twice at most, saying why.
set -eu
wine=$1 exitcode=$2
shift 2
result=$(mktemp "${TMPDIR:-/tmp}/quorvane-exitcode.XXXXXX")
trap 'rm -f "$result"' EXIT
attempt=0
while :; do
    : >"$result"
    status=0
    "$wine" "$exitcode" "Z:$result" "$@" || status=$?
    code=$(tr -d '\r\n' <"$result")
    case $code in
    "not started 2" | "not started 3")
        printf 'windows-status.sh: there is no %s\n' "$1" >&2
        exit 3
        ;;
    "not started "*)
        attempt=$((attempt + 1))
        if [ "$attempt" -gt 2 ]; then
            printf 'windows-status.sh: Wine could not start %s (error %s), three times\n' \
                "$1" "${code#not started }" >&2
            exit 3
        fi
        printf 'windows-status.sh: Wine could not start %s (error %s), starting it again (%s of 2)\n' \
            "$1" "${code#not started }" "$attempt" >&2
        ;;
    "")
        printf 'windows-status.sh: no exit code from %s (status %s)\n' "$1" "$status" >&2
        exit "$status"
        ;;
    *)
        [ "$code" -eq 0 ] || [ $((code % 256)) -ne 0 ] || code=1
        exit $((code % 256))
        ;;
    esac
done
