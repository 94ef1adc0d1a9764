#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks in Release (build/bench), prints their table and
# writes it to build/bench/results.md; every sample goes to standard error.
#   bench/run.sh [ROUNDS] [--record] [--against SOURCE_TREE]
# ROUNDS defaults to 25. --record also writes the table to bench/RESULTS.md.
# --against builds another checkout of the project (a worktree holding a
# change to weigh) in its own build/bench and measures its start-ups in the
# same rounds, for a second table. BENCH_PLATFORM=xcb measures under a
# private Xvfb instead of the offscreen platform. The method: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=25
record=
against=
while [ $# -gt 0 ]; do
  case $1 in
    --record) record=1 ;;
    --against) against=$(cd "$2" && pwd); shift ;;
    [0-9]*) rounds=$1 ;;
    *) echo "usage: bench/run.sh [ROUNDS] [--record] [--against SOURCE_TREE]" >&2; exit 2 ;;
  esac
  shift
done
platform=${BENCH_PLATFORM:-offscreen}

# build SOURCE DIR
# build SOURCE BUILD: quiet, unless it fails.
build() {
  mkdir -p "$2"
  if ! { cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=ON && cmake --build "$2" --parallel "$(nproc)"; } \
    >"$2/bench-build.log" 2>&1; then
    tail -n 40 "$2/bench-build.log" >&2
    echo "the benchmarks' build failed (all of it in $2/bench-build.log)" >&2
    exit 1
  fi
}
build "$top" "$top/build/bench"
runner=("$top/build/bench/bench/bench_runner" "$rounds")
if [ -n "$against" ]; then
  build "$against" "$against/build/bench"
  runner+=("$against/build/bench/bench/bench_quorvane")
fi

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
[ "$platform" = xcb ] && runner=(xvfb-run -a -s "-screen 0 1280x1024x24" "${runner[@]}")
table=$(XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=$platform "${runner[@]}")
echo "$table"
results=$top/build/bench/results.md
{
  echo "# Benchmark results"
  echo
  echo "Produced by \`./dev.sh bench\` (bench/run.sh $rounds) on $(nproc) cores, Qt" \
    "$(qtpaths6 --qt-version 2>/dev/null || echo 6), $platform platform, $(date -u +%Y-%m-%d)."
  echo "How each figure is measured: [README.md](README.md)."
  echo
  echo "$table"
} >"$results"
echo "Written to $results"
if [ -n "$record" ]; then
  cp "$results" "$top/bench/RESULTS.md"
  echo "Recorded in bench/RESULTS.md"
fi
