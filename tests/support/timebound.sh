# SPDX-License-Identifier: MIT
# Sourced by the test scripts (POSIX sh): their time bounds, noted as the C++
# support notes them (coresupport.h, TimeBound), so that ./dev.sh stress
# prints the slowest time of each. The script sets `where` first, to a path in
# its build.

now_ms() { date +%s%3N; }

# note_time BOUND ELAPSED_MS LIMIT_MS
note_time() {
    [ -n "${QUORVANE_TEST_TIMES:-}" ] || return 0
    printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$where" \
        >>"$QUORVANE_TEST_TIMES/$(basename "$0")-$$.txt"
}

# poll BOUND SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# for at most SECONDS.
poll() {
    poll_bound=$1 poll_limit=$(($2 * 1000))
    shift 2
    poll_start=$(now_ms)
    until "$@"; do
        if [ $(($(now_ms) - poll_start)) -ge "$poll_limit" ]; then
            note_time "$poll_bound" $(($(now_ms) - poll_start)) "$poll_limit"
            return 1
        fi
        sleep 0.1
    done
    note_time "$poll_bound" $(($(now_ms) - poll_start)) "$poll_limit"
}

# timed BOUND SECONDS COMMAND...: runs COMMAND, ended after SECONDS.
timed() {
    timed_bound=$1 timed_limit=$2
    shift 2
    timed_start=$(now_ms)
    timed_status=0
    timeout "$timed_limit" "$@" || timed_status=$?
    note_time "$timed_bound" $(($(now_ms) - timed_start)) $((timed_limit * 1000))
    return "$timed_status"
}
