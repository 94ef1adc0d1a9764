#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-libarchive.sh [PREFIX]
# Builds libarchive for 64-bit Windows (x86_64-w64-mingw32) with Debian's
# MinGW-w64 from Debian's own source packages of the versions this host has,
# with what it reads compressed data with, all as DLLs: zlib (zip, gzip),
# bzip2, liblzma of xz-utils (xz, lzma, 7z). Installs into PREFIX (default:
# build/windows/libarchive of this checkout) the DLLs in bin/, headers and
# import libraries in include/ and lib/, and each source package's Debian
# copyright file in licenses/. Only the library: no bsdtar, bsdcpio or
# bsdcat, no crypto library (an encrypted entry is reported, not read), no
# XML (xar), lz4, lzo or zstd.
# A second run with the same inputs only checks PREFIX and ends.
set -euo pipefail
# All in one block, read whole before it runs: editing the file during a build is safe.
{
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
prefix=${1:-$top/build/windows/libarchive}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix-work
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)
host=x86_64-w64-mingw32
cc=$host-gcc-posix

packages=(g++-mingw-w64-x86-64-posix cmake ninja-build make dpkg-dev patch xz-utils libarchive-dev)

# shellcheck source=debian-source.sh
. "$here/debian-source.sh"
name=build-libarchive

# Each source package with the host's binary package that tells its version.
sources=(libarchive zlib xz-utils bzip2)
declare -A binary=([libarchive]=libarchive13 [zlib]=zlib1g [xz-utils]=liblzma5 [bzip2]=libbz2-1.0)
# Which patches of each series are Debian's security fixes (debian/changelog
# names their CVEs); the others adapt the sources to Debian's packaging, or
# mend the programs and translations that are not built here.
declare -A security=(
  [libarchive]='^(CVE-|fix-OOB-|rar4-reader-protect)'
  [zlib]='[Cc][Vv][Ee]-[0-9]'
  [xz-utils]='^liblzma-'
  [bzip2]='[Cc][Vv][Ee]-[0-9]'
)
declare -A version

read_versions() {
  local source
  for source in "${sources[@]}"; do
    version[$source]=$(dpkg-query -W -f='${source:Version}' "${binary[$source]}" 2>/dev/null || true)
  done
}
versions() {
  local source
  for source in "${sources[@]}"; do printf '%s %s; ' "$source" "${version[$source]}"; done
}

read_versions
if [ -z "${version[libarchive]}" ]; then
  "$top/tools/install-missing.sh" "${packages[@]}"
  read_versions
fi
# What the tree was built from; a tree with another stamp, or none, is rebuilt.
stamp_of() { echo "$(versions)$(cat "$0" "$here/debian-source.sh" "$toolchain" | sha256sum | cut -c1-16)"; }
if [ -f "$prefix/quorvane-build.stamp" ] && [ "$(cat "$prefix/quorvane-build.stamp")" = "$(stamp_of)" ]; then
  say "libarchive ${version[libarchive]} for Windows is ready in $prefix"
  exit 0
fi

started=$SECONDS
"$top/tools/install-missing.sh" "${packages[@]}"
ensure_sources
read_versions
updated=
for source in "${sources[@]}"; do
  has_source "$source" "${version[$source]}" && continue
  # Entries that were configured but never fetched, or an old list.
  [ -n "$updated" ] || { as_root apt-get update -qq; updated=yes; }
  has_source "$source" "${version[$source]}" && continue
  # A Debian update has replaced the host's version: the host's package is
  # brought up to it, so that both builds read archives alike.
  say "Debian no longer has $source ${version[$source]}: upgrading the host's ${binary[$source]}"
  as_root apt-get install -y -qq --only-upgrade -o DPkg::Lock::Timeout=600 "${binary[$source]}" >/dev/null
  read_versions
  has_source "$source" "${version[$source]}" || { say "no source package $source ${version[$source]}" >&2; exit 1; }
done
rm -rf "$prefix" "$work"
mkdir -p "$prefix"/{bin,include,lib,licenses} "$work"

say "downloading the source packages $(versions)"
requests=()
for source in "${sources[@]}"; do requests+=("$source=${version[$source]}"); done
(cd "$work" && run "$work/download.log" apt-get source --download-only "${requests[@]}")

say "unpacking; applying Debian's security patches"
for source in "${sources[@]}"; do
  unpack_source "$work" "$work/${source}_${version[$source]#*:}.dsc" "$work/$source" "${security[$source]}"
  cp "$work/$source/debian/copyright" "$prefix/licenses/$source.copyright.txt"
done

# dll NAME IMPORT_LIBRARY SOURCE_FOLDER FILES...: compiles FILES (.c, in
# SOURCE_FOLDER) into bin/NAME and lib/IMPORT_LIBRARY, every function exported.
dll() {
  local dll=$1 import=$2 folder=$3
  shift 3
  say "building $dll"
  run "$work/$dll.log" "$cc" -O2 -DNDEBUG -shared -o "$prefix/bin/$dll" \
    "${@/#/$folder/}" -Wl,--out-implib,"$prefix/lib/$import"
}

# zlib and bzip2 are a few files each. Debian's zlib source lacks win32/, the
# DLL's resources that zlib's CMake build wants, and bzip2 has no build for
# a cross compiler.
dll zlib1.dll libz.dll.a "$work/zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
  gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$work/zlib/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"
dll libbz2-1.dll libbz2.dll.a "$work/bzip2" blocksort.c huffman.c crctable.c randtable.c \
  compress.c decompress.c bzlib.c
cp "$work/bzip2/bzlib.h" "$prefix/include/"

say "configuring xz-utils, liblzma alone (log: $work/xz-configure.log)"
mkdir -p "$work/xz-build"
(cd "$work/xz-build" && run "$work/xz-configure.log" "$work/xz-utils/configure" \
  --host=$host CC="$cc" --prefix="$prefix" --enable-shared --disable-static \
  --enable-threads=vista --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
  --disable-lzma-links --disable-scripts --disable-doc --disable-nls)
say "building liblzma"
run "$work/xz-build.log" make -C "$work/xz-build/src/liblzma" -j "$jobs"
run "$work/xz-install.log" make -C "$work/xz-build/src/liblzma" install

say "configuring libarchive (log: $work/libarchive-configure.log)"
# Its one check that runs a program asks whether zlib wants ZLIB_WINAPI,
# which the zlib above was built without: an emulator that fails at once
# answers no, where Wine would need a prefix of its own.
cat >"$work/toolchain.cmake" <<EOF
include("$toolchain")
set(CMAKE_CROSSCOMPILING_EMULATOR false)
EOF
features_off=(TAR CPIO CAT TEST OPENSSL MBEDTLS NETTLE CNG LIBB2 LZ4 LZO ZSTD
  LIBXML2 EXPAT PCREPOSIX LIBGCC ACL XATTR ICONV WERROR)
options=()
for feature in "${features_off[@]}"; do options+=("-DENABLE_$feature=OFF"); done
run "$work/libarchive-configure.log" cmake -S "$work/libarchive" -B "$work/libarchive-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" -DPOSIX_REGEX_LIB=NONE \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.dll.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.dll.a" \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.dll.a"
for wanted in HAVE_LIBZ HAVE_LIBBZ2 HAVE_LIBLZMA; do
  grep -q "^#define $wanted 1" "$work/libarchive-build/config.h" \
    || { say "FAILED: libarchive was configured without $wanted (log: $work/libarchive-configure.log)" >&2; exit 1; }
done
build_tree libarchive "$work/libarchive-build" "$work/libarchive-build.log"
say "installing libarchive"
run "$work/libarchive-install.log" cmake --install "$work/libarchive-build"
# The static library and the manual pages are not needed.
rm -rf "$prefix/lib/libarchive_static.a" "$prefix/share"

say "stripping the DLLs"
$host-strip --strip-unneeded "$prefix"/bin/*.dll

# The sources and build trees are not needed afterwards.
rm -rf "$work"
stamp_of >"$prefix/quorvane-build.stamp"
say "libarchive ${version[libarchive]} for Windows is ready in $prefix ($(du -sh "$prefix" | cut -f1), $((SECONDS - started)) s)"
exit
}
