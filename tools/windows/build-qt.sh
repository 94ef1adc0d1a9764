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

say() { echo "build-qt: $*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_missing() { "$top/tools/install-missing.sh" "${packages[@]}"; }

# apt-get source needs deb-src entries; Debian's images come without them.
ensure_sources() {
  if grep -rqsE '^\s*(deb-src\s|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  say "adding deb-src entries for $codename (/etc/apt/sources.list.d/quorvane-deb-src.sources)"
  as_root tee /etc/apt/sources.list.d/quorvane-deb-src.sources >/dev/null <<EOF
# Source packages, added by Quorvane's tools/windows/build-qt.sh to build Qt for Windows.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -qq
}

# run LOG COMMAND...: runs COMMAND with its output in LOG; on failure shows the end of LOG.
run() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "FAILED: $* (whole log: $log)" >&2
    return 1
  fi
}

# build_tree NAME DIR LOG: ninja in DIR, reporting every tenth of the steps.
build_tree() {
  local name=$1 dir=$2 log=$3
  say "building $name with $jobs jobs (log: $log)"
  if ! NINJA_STATUS='[%f/%t] ' cmake --build "$dir" --parallel "$jobs" 2>&1 | tee "$log" | report_steps "$name"; then
    tail -n 40 "$log" >&2
    say "FAILED: building $name (whole log: $log)" >&2
    return 1
  fi
}

# report_steps NAME: reads ninja's "[done/total] ..." lines, prints 10%, 20%, ...
report_steps() {
  local line next=10 done total percent
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    percent=$((100 * done / total))
    if [ "$percent" -ge "$next" ]; then
      printf 'build-qt: %s %3d%% (%d/%d steps)\n' "$1" "$percent" "$done" "$total"
      next=$((percent - percent % 10 + 10))
    fi
  done
}

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  install_missing
  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
fi
upstream=${host_version%%+*}
upstream=${upstream%%-*}
# What the tree was built from; a tree with another stamp, or none, is rebuilt.
stamp="qt6-base $host_version; $(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
if [ -f "$prefix/quorvane-build.stamp" ] && [ "$(cat "$prefix/quorvane-build.stamp")" = "$stamp" ]; then
  say "Qt $upstream for Windows is ready in $prefix"
  exit 0
fi

started=$SECONDS
install_missing
ensure_sources
# Entries that were configured but never fetched.
[ -n "$(apt-cache showsrc qt6-imageformats 2>/dev/null)" ] || as_root apt-get update -qq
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
run "$work/unpack.log" dpkg-source --skip-patches -x "$work"/qt6-base_*.dsc "$work/qtbase"
run "$work/unpack.log" dpkg-source --skip-patches -x "$work"/qt6-imageformats_*.dsc "$work/qtimageformats"
# Only the cve-* patches: the others adapt Qt to Debian's packaging of Linux builds.
for source in qtbase qtimageformats; do
  series=$work/$source/debian/patches/series
  [ -f "$series" ] || continue
  for patch in $(grep -E '^cve-' "$series" || true); do
    say "  $source: $patch"
    run "$work/patch.log" patch -d "$work/$source" -p1 --forward -i "debian/patches/$patch"
  done
done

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
