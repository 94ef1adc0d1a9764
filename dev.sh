#!/usr/bin/env bash
# Quorvane's developer entry point on Debian 12.
#   ./dev.sh demo   install what is missing, build, start Quorvane on demo/
#   ./dev.sh test   install what is missing, build, run every test, then again
#                   under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./dev.sh bench [ROUNDS]
#                   install what is missing, build in Release, print the
#                   benchmark table (bench/run.sh)
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
jobs=$(nproc)

packages=(
  cmake ninja-build g++ clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  xvfb xauth xdotool x11-utils imagemagick desktop-file-utils
)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [CMAKE OPTIONS...]
build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
}

case "${1:-}" in
  demo)
    install_missing
    build "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
    cd "$top/demo"
    exec "$top/build/release/quorvane"
    ;;
  test)
    install_missing
    build "$top/build/debug" -DCMAKE_BUILD_TYPE=Debug
    ctest --test-dir "$top/build/debug" --output-on-failure --parallel "$jobs"
    build "$top/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON
    ctest --test-dir "$top/build/sanitize" --output-on-failure --parallel "$jobs"
    ;;
  bench)
    install_missing
    exec "$top/bench/run.sh" "${@:2}"
    ;;
  *)
    echo "usage: $0 demo|test|bench [ROUNDS]" >&2
    exit 2
    ;;
esac
