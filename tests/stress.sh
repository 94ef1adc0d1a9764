#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# stress.sh [RUNS]
# Runs the test command (./dev.sh test, as CI does) RUNS times (default 10)
# while twice as many busy loops as this process may use cores (nproc heeds
# taskset) keep every one of them busy. Prints each run's steps and result as
# it goes, then for every suite (each CTest entry of each build, each fuzz
# target, the format and licence-tag checks, the default generator's build)
# in how many runs it passed and its slowest time, and for every time bound
# of the tests the slowest time measured against it (the tests note them in
# QUORVANE_TEST_TIMES). Each run's log stays in build/stress/run-N.log. Ends
# with status 1 if any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
runs=${1:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [RUNS]" >&2
  exit 2
fi
"$top/tools/install-missing.sh" jq

out=$top/build/stress
rm -rf "$out"
mkdir -p "$out"

# The load: busy loops that end with this script, even when it is killed
# outright (each checks that the script still runs). The test command runs in
# a session of its own, ended as a whole on an interrupt.
load=()
testing=
stop() {
  [ -z "$testing" ] || kill -TERM -- "-$testing" 2>/dev/null || true
  [ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM
cores=$(nproc)
script=$$
for ((i = 0; i < 2 * cores; i++)); do
  (while kill -0 "$script" 2>/dev/null; do for _ in {1..2000}; do :; done; done) &
  load+=($!)
done
echo "stress: $runs runs of ./dev.sh test beside ${#load[@]} busy loops on $cores cores; logs in $out"

# progress LOG RUN: a line for each step of the run and each suite that
# fails, until the test command has ended.
progress() {
  tail -n +1 -F --pid="$testing" "$1" 2>/dev/null | awk -v run="$2" -v top="$top/" '
    /^Test project / { dir = $3; sub(top, "", dir); print "  run " run ": the suites of " dir; fflush() }
    /^fuzz_[a-z]+: / { print "  run " run ": " $0; fflush() }
    / Test +#[0-9]+: .*\*\*\*/ { print "  run " run ": FAILED " $0; fflush() }
    /^Not formatted|^No SPDX-License-Identifier/ { print "  run " run ": FAILED " $0; fflush() }'
}

# results LOG: "SUITE STATUS SECONDS" for every suite the run reached; a
# suite of a step the run did not reach is missing.
results() {
  awk -v top="$top/build/" '
    function later() { reached = 1 }
    /^Not formatted as/ { format = "failed" }
    /^No SPDX-License-Identifier/ { licence = "failed" }
    /^Test project |^\[[0-9]+\/[0-9]+\] |^ninja: |^\[ *[0-9]+%\] / { later() }
    /^\[ *[0-9]+%\] / { release = "failed" }
    /^Test project / { release = "passed" }
    /^Test project / { build = $3; sub(top, "", build) }
    match($0, / Test +#[0-9]+: [^ ]+ /) {
      name = substr($0, RSTART, RLENGTH); sub(/ Test +#[0-9]+: /, "", name); sub(/ $/, "", name)
      status = ($0 ~ /\*\*\*/) ? "failed" : "passed"
      seconds = $0; sub(/ sec$/, "", seconds); sub(/.* /, "", seconds)
      print build "/" name, status, seconds
    }
    /^fuzz_[a-z]+: / {
      name = $1; sub(/:$/, "", name)
      seconds = ($0 ~ /in [0-9]+ second/) ? $0 : "-"; sub(/.* in /, "", seconds); sub(/ second.*/, "", seconds)
      print name, ($0 ~ /FAULT FOUND/) ? "failed" : "passed", seconds
    }
    END {
      if (format == "" && (licence != "" || reached)) format = "passed"
      if (licence == "" && reached) licence = "passed"
      if (format != "") print "format-check", format, "-"
      if (licence != "") print "licence-tag-check", licence, "-"
      if (release != "") print "release-build", release, "-"
    }' "$1"
}

failed_runs=0
for ((run = 1; run <= runs; run++)); do
  log=$out/run-$run.log
  times=$out/times/run-$run
  mkdir -p "$times"
  : >"$log"
  echo "run $run/$runs: started at $(date +%T)"
  started=$SECONDS
  QUORVANE_TEST_TIMES=$times setsid ./dev.sh test </dev/null >"$log" 2>&1 &
  testing=$!
  progress "$log" "$run" &
  watcher=$!
  status=0
  wait "$testing" || status=$?
  testing=
  wait "$watcher" || true
  results "$log" >"$out/results-$run.txt"
  if [ "$status" -eq 0 ]; then
    echo "run $run/$runs: passed in $((SECONDS - started)) s"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run/$runs: FAILED (status $status) in $((SECONDS - started)) s; log $log"
  fi
done
stop
trap - EXIT

# Each CTest entry's TIMEOUT, from the builds' test lists.
for dir in "$top"/build/debug "$top"/build/sanitize "$top"/build/windows/release; do
  [ -f "$dir/CTestTestfile.cmake" ] || continue
  ctest --test-dir "$dir" --show-only=json-v1 | jq -r --arg build "${dir#"$top"/build/}" \
    '.tests[] | "\($build)/\(.name) \((.properties // [])[] | select(.name == "TIMEOUT") | .value)"'
done >"$out/timeouts.txt"

echo
echo "suite: runs passed of $runs (not reached), slowest seconds (CTest TIMEOUT)"
cat "$out"/results-*.txt | awk -v runs="$runs" -v timeouts="$out/timeouts.txt" '
  BEGIN { while ((getline line < timeouts) > 0) { split(line, f, " "); limit[f[1]] = f[2] } }
  {
    if (!($1 in seen)) { order[++n] = $1; seen[$1] = 1 }
    if ($2 == "passed") passed[$1]++
    reached[$1]++
    if ($3 != "-" && $3 + 0 > slowest[$1] + 0) slowest[$1] = $3
  }
  END {
    for (i = 1; i <= n; i++) {
      s = order[i]
      line = sprintf("  %-40s %2d of %d", s, passed[s] + 0, runs)
      if (reached[s] < runs) line = line sprintf(" (%d)", runs - reached[s])
      if (s in slowest) line = line sprintf(", slowest %s s", slowest[s])
      if (s in limit) line = line sprintf(" (%s)", limit[s])
      if (passed[s] + 0 < reached[s]) line = line "  <-- FAILED in " reached[s] - passed[s]
      print line
    }
  }'

if compgen -G "$out/times/run-*/*" >/dev/null; then
  echo
  echo "time bound (build): slowest measured, bound, bound / slowest"
  cat "$out"/times/run-*/* | awk -F '\t' '
    {
      # The build: the folder below build/ that holds the test, or the file.
      build = $4; sub(/.*\/build\//, "", build)
      if (build ~ /\/tests\//) sub(/\/tests\/.*/, "", build); else sub(/\/[^\/]*$/, "", build)
      key = $1 " (" build ")"
      if (!(key in limit)) order[++n] = key
      limit[key] = $3
      if ($2 + 0 > slowest[key] + 0 || !(key in slowest)) slowest[key] = $2
    }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        ratio = "-"
        warning = ""
        if (slowest[k] > 0) {
          ratio = sprintf("%.1fx", limit[k] / slowest[k])
          if (limit[k] < 3 * slowest[k]) warning = "  <-- under 3x"
        }
        printf "  %-48s %7d ms of %7d ms, %s%s\n", k, slowest[k], limit[k], ratio, warning
      }
    }' | sort
fi

echo
if [ "$failed_runs" -gt 0 ]; then
  echo "stress: $failed_runs of $runs runs FAILED"
  exit 1
fi
echo "stress: all $runs runs passed"
