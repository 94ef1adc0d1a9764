#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench), prints their table and
# writes it to bench/RESULTS.md; every sample goes to standard error.
#   bench/run.sh [ROUNDS]      (default 15 interleaved rounds)
# Windows are shown on the offscreen platform: its first Expose paints every
# widget into the backing store just as xcb does, without a second process
# (the X server) whose scheduling jitter is larger than the differences
# measured here. BENCH_PLATFORM=xcb runs the same under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-15}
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
} >"$top/bench/RESULTS.md"
