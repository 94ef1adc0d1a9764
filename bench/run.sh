#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench), prints their table and
# writes it to bench/RESULTS.md; every sample goes to standard error.
#   bench/run.sh [ROUNDS]      (default 25 rounds)
# Windows are shown on the offscreen platform: its first Expose paints every
# widget into the backing store just as xcb does, without a second process
# (the X server) whose scheduling jitter is larger than the differences
# measured here. BENCH_PLATFORM=xcb runs the same under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-25}
platform=${BENCH_PLATFORM:-offscreen}

cmake -S "$top" -B "$top/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=ON >/dev/null
cmake --build "$top/build/bench" --parallel "$(nproc)" >/dev/null

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
runner=("$top/build/bench/bench/bench_runner" "$rounds")
[ "$platform" = xcb ] && runner=(xvfb-run -a -s "-screen 0 1280x1024x24" "${runner[@]}")
table=$(XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=$platform "${runner[@]}")
echo "$table"
{
  echo "# Benchmark results"
  echo
  echo "Produced by \`./dev.sh bench\` (bench/run.sh $rounds) on $(nproc) cores, Qt" \
    "$(qtpaths6 --qt-version 2>/dev/null || echo 6), $platform platform, $(date -u +%Y-%m-%d)."
  echo
  echo "$table"
  echo
  echo "Each figure is measured side by side: in every round the runs that it compares"
  echo "follow one another (groups and order rotate round by round), and the figure is"
  echo "the median of its ratio over the rounds. Times are monotonic timestamps: the runner's right before it"
  echo "spawns a program, the program's when its window's first Expose has painted"
  echo "it, or right before Launch is pressed, and the runner's when it has reaped"
  echo "the program. P1: start-up with N generated launcher files (mixed modes, 1 to"
  echo "8 maps) less start-up with one empty launcher file, against a plain QFile"
  echo "listing and reading of the same files in one process, each side after the"
  echo "same warming read of the files. P2: start-up with no campaign against the"
  echo "bare form (setupUi on a plain QWidget). P3: Launch pressed in code until the"
  echo "process is reaped, against a plain fork and exec of the stub game with the"
  echo "same arguments from the same window. P4: peak resident memory (ru_maxrss)"
  echo "with 10,000 launcher files against the bare form."
} >"$top/bench/RESULTS.md"
