#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-sdl2.sh [PREFIX]
# Builds SDL2 for 64-bit Windows (x86_64-w64-mingw32) with Debian's
# MinGW-w64 from Debian's own source package libsdl2 of the version this
# host has, Debian's security patches applied. Installs into PREFIX
# (default: build/windows/sdl2 of this checkout) SDL2.dll in bin/, the
# headers and import library in include/ and lib/, its CMake package files,
# and the source package's Debian copyright file in licenses/. Only what
# reads controllers: the events, joystick (with HIDAPI and the virtual
# joystick the tests drive), game-controller, timer and thread parts; no
# audio, haptic, power, sensor, OpenGL or Vulkan. Windows' video driver stays
# built, as SDL's Windows code needs it to link (its DirectInput driver uses
# that driver's helper window), and is never started: Quorvane starts the
# game-controller subsystem alone.
# A second run with the same inputs only checks PREFIX and ends.
set -euo pipefail
# All in one block, read whole before it runs: editing the file during a build is safe.
{
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
prefix=${1:-$top/build/windows/sdl2}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix-work
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)
host=x86_64-w64-mingw32

packages=(g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev patch xz-utils libsdl2-dev)

# shellcheck source=debian-source.sh
. "$here/debian-source.sh"
name=build-sdl2

# Debian's patches of libsdl2 whose names carry a CVE are its security fixes;
# the others adapt the build and the tests to Debian's packaging.
security='[Cc][Vv][Ee]-[0-9]'
read_version() { version=$(dpkg-query -W -f='${source:Version}' libsdl2-2.0-0 2>/dev/null || true); }

read_version
if [ -z "$version" ]; then
  "$top/tools/install-missing.sh" "${packages[@]}"
  read_version
fi
# What the tree was built from; a tree with another stamp, or none, is rebuilt.
stamp_of() { echo "libsdl2 $version; $(cat "$0" "$here/debian-source.sh" "$toolchain" | sha256sum | cut -c1-16)"; }
if [ -f "$prefix/quorvane-build.stamp" ] && [ "$(cat "$prefix/quorvane-build.stamp")" = "$(stamp_of)" ]; then
  say "SDL2 $version for Windows is ready in $prefix"
  exit 0
fi

started=$SECONDS
"$top/tools/install-missing.sh" "${packages[@]}"
ensure_sources
if ! has_source libsdl2 "$version"; then
  as_root apt-get update -qq
  if ! has_source libsdl2 "$version"; then
    # A Debian update has replaced the host's version: the host's package is
    # brought up to it, so that both builds read controllers alike.
    say "Debian no longer has libsdl2 $version: upgrading the host's libsdl2-2.0-0"
    as_root apt-get install -y -qq --only-upgrade -o DPkg::Lock::Timeout=600 libsdl2-2.0-0 libsdl2-dev >/dev/null
    read_version
    has_source libsdl2 "$version" || { say "no source package libsdl2 $version" >&2; exit 1; }
  fi
fi
rm -rf "$prefix" "$work"
mkdir -p "$prefix/licenses" "$work"

say "downloading the source package libsdl2 $version"
(cd "$work" && run "$work/download.log" apt-get source --download-only "libsdl2=$version")

say "unpacking; applying Debian's security patches"
unpack_source "$work" "$work/libsdl2_${version#*:}.dsc" "$work/libsdl2" "$security"
cp "$work/libsdl2/debian/copyright" "$prefix/licenses/libsdl2.copyright.txt"

say "configuring SDL2 (log: $work/configure.log)"
subsystems_off=(AUDIO RENDER HAPTIC POWER FILESYSTEM SENSOR LOCALE MISC OPENGL OPENGLES VULKAN)
options=()
for subsystem in "${subsystems_off[@]}"; do options+=("-DSDL_$subsystem=OFF"); done
run "$work/configure.log" cmake -S "$work/libsdl2" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_VIRTUAL_JOYSTICK=ON -DSDL_XINPUT=ON -DSDL_DIRECTX=ON
build_tree SDL2 "$work/build" "$work/build.log"
say "installing SDL2"
run "$work/install.log" cmake --install "$work/build"
# The manual pages, pkg-config and sdl2-config files are not needed.
rm -rf "$prefix/share/aclocal" "$prefix/share/man" "$prefix/lib/pkgconfig" "$prefix/bin/sdl2-config"

say "stripping the DLL"
$host-strip --strip-unneeded "$prefix/bin/SDL2.dll"

# The sources and build tree are not needed afterwards.
rm -rf "$work"
stamp_of >"$prefix/quorvane-build.stamp"
say "SDL2 $version for Windows is ready in $prefix ($(du -sh "$prefix" | cut -f1), $((SECONDS - started)) s)"
exit
}
