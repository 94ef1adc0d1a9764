#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-qt.sh [PREFIX]
# Builds a shared Qt for 64-bit Windows (x86_64-w64-mingw32) with Debian's
# MinGW-w64 from Debian's own source packages of the host Qt's version, and
# installs it into PREFIX (default: build/windows/qt of this checkout).
# qtbase: Core, Gui, Widgets, Test; the windows, offscreen and minimal platform
# plug-ins; the windowsvista style; PNG and BMP built in, JPEG, GIF and ICO as
# plug-ins. qtimageformats: TIFF. The host's moc, uic and rcc serve as host Qt.
# A second run with the same inputs only checks PREFIX and ends.
set -euo pipefail
# All in one block, read whole before it runs: editing the file during a build is safe.
{
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
prefix=${1:-$top/build/windows/qt}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix-work
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)

packages=(
  g++-mingw-w64-x86-64-posix cmake ninja-build perl dpkg-dev xz-utils
  qt6-base-dev qt6-base-dev-tools
)

# shellcheck source=debian-source.sh
. "$here/debian-source.sh"
name=build-qt

install_missing() { "$top/tools/install-missing.sh" "${packages[@]}"; }

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  install_missing
  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
fi
upstream=${host_version%%+*}
upstream=${upstream%%-*}
# What the tree was built from; a tree with another stamp, or none, is rebuilt.
stamp="qt6-base $host_version; $(cat "$0" "$here/debian-source.sh" "$toolchain" | sha256sum | cut -c1-16)"
if [ -f "$prefix/quorvane-build.stamp" ] && [ "$(cat "$prefix/quorvane-build.stamp")" = "$stamp" ]; then
  say "Qt $upstream for Windows is ready in $prefix"
  exit 0
fi

started=$SECONDS
install_missing
ensure_sources
# Entries that were configured but never fetched.
has_source qt6-base "$host_version" || as_root apt-get update -qq
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"

say "downloading the source packages qt6-base $host_version and qt6-imageformats $upstream"
imageformats_version=$(apt-cache showsrc qt6-imageformats \
  | awk -v want="$upstream" '$1 == "Version:" { v = $2; u = v; sub(/-[^-]*$/, "", u); sub(/\+.*/, "", u); if (u == want) { print v; exit } }')
if [ -z "$imageformats_version" ]; then
  say "no source package qt6-imageformats of version $upstream" >&2
  exit 1
fi
(cd "$work" && run "$work/download.log" apt-get source --download-only \
  "qt6-base=$host_version" "qt6-imageformats=$imageformats_version")

say "unpacking; applying Debian's security patches"
# Only the cve-* patches: the others adapt Qt to Debian's packaging of Linux builds.
unpack_source "$work" "$work"/qt6-base_*.dsc "$work/qtbase" '^cve-'
unpack_source "$work" "$work"/qt6-imageformats_*.dsc "$work/qtimageformats" '^cve-'

say "configuring qtbase (log: $work/qtbase-configure.log)"
features_off=(
  network sql dbus xml printsupport concurrent vulkan zstd icu fontconfig
  # Debian's source lacks src/3rdparty/wintab, which tablet events need.
  tabletevent
  # The Direct2D plug-in; direct2d itself stays on, as the windows plug-in's
  # DirectWrite font database needs it.
  direct2d1_1
  system_zlib system_pcre2 system_harfbuzz system_png system_jpeg system_doubleconversion
  # The offscreen plug-in needs FreeType: the bundled one.
  system_freetype
)
features_on=(png jpeg gif ico freetype direct2d)
options=()
for feature in "${features_off[@]}"; do options+=("-DFEATURE_$feature=OFF"); done
for feature in "${features_on[@]}"; do options+=("-DFEATURE_$feature=ON"); done
# INPUT_opengl=no drops OpenGL altogether (FEATURE_opengl=OFF leaves dynamic OpenGL on).
run "$work/qtbase-configure.log" cmake -S "$work/qtbase" -B "$work/qtbase-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no "${options[@]}"
build_tree qtbase "$work/qtbase-build" "$work/qtbase-build.log"
say "installing qtbase"
run "$work/qtbase-install.log" cmake --install "$work/qtbase-build"

say "configuring qtimageformats (log: $work/qtimageformats-configure.log)"
mkdir -p "$work/qtimageformats-build"
# TIFF from the bundled libtiff; the formats the program does not read are left out.
(cd "$work/qtimageformats-build" && run "$work/qtimageformats-configure.log" \
  "$prefix/bin/qt-configure-module" "$work/qtimageformats" -- \
  -DFEATURE_tiff=ON -DFEATURE_system_tiff=OFF \
  -DFEATURE_webp=OFF -DFEATURE_jasper=OFF -DFEATURE_mng=OFF)
build_tree qtimageformats "$work/qtimageformats-build" "$work/qtimageformats-build.log"
say "installing qtimageformats"
run "$work/qtimageformats-install.log" cmake --install "$work/qtimageformats-build"

say "stripping the DLLs"
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The sources and build trees (about 1.2 GB) are not needed afterwards.
rm -rf "$work"
echo "$stamp" >"$prefix/quorvane-build.stamp"
say "Qt $upstream for Windows is ready in $prefix ($(du -sh "$prefix" | cut -f1), $((SECONDS - started)) s)"
exit
}
