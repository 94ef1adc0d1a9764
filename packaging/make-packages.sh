#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make-packages.sh: makes every package into build/packages with cpack and
# runs their tests (tests/packaging), through the presets: "package", the
# Debian package and the portable Linux archive, tried in a clean Debian 12
# root that the first run makes (build/bookworm-root, kept); "windows", the
# zip and the installer, tried under Wine, against the Qt and libarchive that
# tools/windows/build-qt.sh and build-libarchive.sh build once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

echo "Linux packages (build/package):"
cmake --preset package >/dev/null
cmake --build --preset package --parallel "$jobs"
ctest --preset package --parallel "$jobs"

echo "Windows packages (build/windows/release):"
tools/windows/build-qt.sh build/windows/qt
tools/windows/build-libarchive.sh build/windows/libarchive
tools/windows/build-sdl2.sh build/windows/sdl2
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$jobs"
ctest --preset windows-package --parallel "$jobs"

echo "The packages, in build/packages:"
ls -l build/packages
