#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Quorvane's developer entry point on Debian 12.
#   ./dev.sh demo   install what is missing, build, start Quorvane on demo/
#   ./dev.sh test   install what is missing, build, run every test, then again
#                   under AddressSanitizer and UndefinedBehaviorSanitizer, then
#                   the Windows build's tests (as `windows`)
#   ./dev.sh windows
#                   install what is missing, build Qt, libarchive and SDL2 for
#                   Windows once (build/windows/qt, build/windows/libarchive,
#                   build/windows/sdl2),
#                   cross-build Quorvane, its zip and its
#                   installer (build/windows/release), run its tests under Wine
#   ./dev.sh package
#                   install what is missing, make every package (Debian, the
#                   portable Linux archive, the Windows zip and installer)
#                   into build/packages and test each (packaging/make-packages.sh);
#                   `test` does too
#   ./dev.sh fuzz [SECONDS]
#                   build the libFuzzer targets with clang (build/fuzz) and run
#                   each for SECONDS (default 600), both at once; `test` runs
#                   them for 30 seconds
#   ./dev.sh bench [ROUNDS] [--record] [--against SOURCE_TREE]
#                   install what is missing, build in Release, print the
#                   benchmark table (bench/run.sh, bench/README.md)
#   ./dev.sh screenshot
#                   install what is missing, build, take docs/screenshot.png of
#                   Quorvane on demo/ in a real window on a private X display
#   ./dev.sh stress [RUNS]
#                   the whole `test` RUNS times (default 10) with every core
#                   kept busy; per-suite pass counts (tests/stress.sh)
#   ./dev.sh format install what is missing, format every C++ file in place
#                   (clang-format 14, .clang-format); `test` checks the format,
#                   and that every source file starts with its licence tag
# Each build is a preset of CMakePresets.json, in build/PRESET; an IDE that
# reads the presets builds the same configurations.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

# Commits go through the project's hooks (tools/git-hooks) unless the clone
# has hooks of its own chosen.
if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$top" ] \
  && ! git config core.hooksPath >/dev/null; then
  git config core.hooksPath tools/git-hooks
fi
jobs=$(nproc)

packages=(
  cmake ninja-build g++ clang libclang-rt-dev clang-format-14
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libqt6svg6 libgl-dev libsquish-dev
  libarchive-dev libsdl2-dev
  # The tests' archives are made with other tools, and compared with bsdtar.
  zip p7zip-full bzip2 xz-utils python3 libarchive-tools
  xvfb xauth xdotool x11-utils imagemagick desktop-file-utils appstream shared-mime-info
)

# The tests read key-value texts and packs with npm packages too (tests/npm/); a
# Node.js from elsewhere, which may bring its own npm, does as well as Debian's.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

install_missing() { "$top/tools/install-missing.sh" "${packages[@]}" "$@"; }

# What the Windows build and its tests under Wine need besides the packages
# above; tools/windows/build-qt.sh installs the cross compiler itself.
windows_packages=(wine wine64 unzip nsis)
# What the packages and their tests need: the Wayland plug-ins that the
# portable archive carries, the tools that make and check the Debian package
# and the one that makes the clean root it is tried in.
package_packages=(qt6-wayland dpkg-dev lintian patchelf file binutils debootstrap "${windows_packages[@]}")

# The build folder of a preset.
preset_dir() {
  if [ "$1" = windows ]; then echo "$top/build/windows/release"; else echo "$top/build/$1"; fi
}

# build PRESET: configures and builds the preset. A folder that an earlier
# dev.sh made with another generator is configured anew.
build() {
  local dir errors
  dir=$(preset_dir "$1")
  errors=$(mktemp)
  if ! cmake --preset "$1" >/dev/null 2>"$errors"; then
    if ! grep -q 'Does not match the generator used previously' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    cmake --preset "$1" >/dev/null
  fi
  rm -f "$errors"
  cmake --build --preset "$1" --parallel "$jobs"
}

# What the test command ran, for its summary: each check, CTest test and
# fuzz target adds one once it has passed.
passed=0

# run_tests PRESET: the preset's CTest run, its tests counted.
run_tests() {
  local log
  log=$(mktemp)
  ctest --preset "$1" --parallel "$jobs" | tee "$log"
  passed=$((passed + $(sed -n 's/.* 0 tests failed out of \([0-9]*\)$/\1/p' "$log")))
  rm -f "$log"
}

# The project's C++ files, for the formatter.
sources() { git -C "$top" ls-files -z -- '*.cpp' '*.h'; }

# Names every file that clang-format would change; fails if there is any.
check_format() {
  local unformatted
  unformatted=$(sources | xargs -0 -n 1 sh -c 'clang-format-14 --dry-run -Werror "$0" 2>/dev/null || echo "$0"')
  if [ -n "$unformatted" ]; then
    echo "Not formatted as .clang-format says (./dev.sh format mends them):" >&2
    echo "$unformatted" >&2
    return 1
  fi
}

# Names every source file whose first two lines carry no licence tag; data
# (pictures, sample files and packs, texts, JSON, which has no comments) carries none.
check_licence_tags() {
  local untagged
  untagged=$(git -C "$top" ls-files | grep -v -E '\.(md|txt|png|jpg|gif|tif|ico|launcher|vdf|vpk|vtf|bsp|json)$|^LICENSE$' \
    | while read -r file; do head -n 2 "$top/$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"; done)
  if [ -n "$untagged" ]; then
    echo "No SPDX-License-Identifier line at the top:" >&2
    echo "$untagged" >&2
    return 1
  fi
}

# fuzz SECONDS: every fuzz target at once, seeded from the demo's launcher
# files, the picture names they give, textures from the tests' writer, the
# tests' archives (tests/archives/make-samples.py) up to 64 KiB and
# tests/fuzz/seeds/TARGET, with tests/fuzz/TARGET.dict when there is one; the
# corpus grows in build/fuzz.
fuzz() {
  local seconds=$1 dir=$top/build/fuzz
  build fuzz
  mkdir -p "$dir/seeds/picturename" "$dir/seeds/archive" "$dir/artifacts"
  "$dir/tests/fuzz/vtf_seeds" "$dir/seeds/vtf"
  python3 "$top/tests/archives/make-samples.py" "$dir/archive-samples"
  find "$dir/archive-samples" -maxdepth 1 -type f -size -64k ! -name '*.bsdtar*' ! -name stamp \
    -exec cp {} "$dir/seeds/archive/" \;
  local file
  for file in "$top"/demo/left4dead/maps/*.launcher; do
    sed -n 5p "$file" >"$dir/seeds/picturename/$(basename "$file" .launcher)"
  done
  local -A seeds=([launcher]="$top/demo/left4dead/maps" [picturename]="$dir/seeds/picturename"
    [vtf]="$dir/seeds/vtf" [archive]="$dir/seeds/archive" [installplan]="$dir/seeds/archive")
  local program target pids=() targets=()
  for program in "$dir"/tests/fuzz/fuzz_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    target=${program##*/fuzz_}
    targets+=("$target")
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
      -artifact_prefix="$dir/artifacts/$target-")
    [ -f "$top/tests/fuzz/$target.dict" ] && options+=(-dict="$top/tests/fuzz/$target.dict")
    local corpora=("$dir/corpus/$target")
    if [ -n "${seeds[$target]:-}" ]; then
      corpora+=("${seeds[$target]}")
    elif [ -d "$top/tests/fuzz/seeds/$target" ]; then
      corpora+=("$top/tests/fuzz/seeds/$target")
    fi
    mkdir -p "$dir/corpus/$target"
    "$program" "${options[@]}" "${corpora[@]}" >"$dir/$target.log" 2>&1 &
    pids+=($!)
  done
  local failed=0 i
  for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/$target.log"), no fault found"
      passed=$((passed + 1))
    else
      failed=1
      tail -n 60 "$dir/$target.log"
      echo "fuzz_$target: FAULT FOUND, input kept in $dir/artifacts/ (log: $dir/$target.log)"
    fi
  done
  return $failed
}

# windows: the zip in build/windows/release and every test its build registers.
windows() {
  "$top/tools/windows/build-qt.sh" "$top/build/windows/qt"
  "$top/tools/windows/build-libarchive.sh" "$top/build/windows/libarchive"
  "$top/tools/windows/build-sdl2.sh" "$top/build/windows/sdl2"
  build windows
  run_tests windows
}

case "${1:-}" in
  demo)
    install_missing
    build release
    cd "$top/demo"
    exec "$top/build/release/quorvane"
    ;;
  test)
    install_missing "${package_packages[@]}"
    check_format
    passed=$((passed + 1))
    check_licence_tags
    passed=$((passed + 1))
    # The programs with CMake's default generator, as a newcomer builds them first.
    build release
    passed=$((passed + 1))
    build debug
    run_tests debug
    build sanitize
    run_tests sanitize
    fuzz 30
    windows # the zip's and the installer's tests too
    build package
    run_tests package
    # Reached only when every step passed (set -e).
    echo "summary: $passed passed, 0 failed"
    ;;
  windows)
    install_missing "${windows_packages[@]}"
    windows
    ;;
  package)
    install_missing "${package_packages[@]}"
    "$top/packaging/make-packages.sh"
    ;;
  format)
    install_missing
    sources | xargs -0 clang-format-14 -i
    ;;
  fuzz)
    install_missing
    fuzz "${2:-600}"
    ;;
  bench)
    install_missing
    exec "$top/bench/run.sh" "${@:2}"
    ;;
  screenshot)
    install_missing
    build debug
    mkdir -p "$top/docs"
    QT_QPA_PLATFORM=xcb "$top/tests/support/on-xvfb.sh" "$top/build/debug/tests/tst_realwindow" \
      --screenshot "$top/docs/screenshot.png" "$top/demo" "Cooperative/Frostline Depot"
    ;;
  stress) exec "$top/tests/stress.sh" "${@:2}" ;;
  *)
    echo "usage: $0 demo|test|windows|package|fuzz [SECONDS]|bench [ROUNDS]|screenshot|stress [RUNS]|format" >&2
    exit 2
    ;;
esac
