# SPDX-License-Identifier: MIT
# Sourced by the Windows builds (build-qt.sh, build-libarchive.sh), which
# cross-build Debian's own source packages with MinGW-w64. The caller sets
# `name` (the start of its lines), `top` (the checkout) and `jobs`.

say() { echo "$name: $*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs deb-src entries; Debian's images come without them.
ensure_sources() {
  if grep -rqsE '^\s*(deb-src\s|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  say "adding deb-src entries for $codename (/etc/apt/sources.list.d/quorvane-deb-src.sources)"
  as_root tee /etc/apt/sources.list.d/quorvane-deb-src.sources >/dev/null <<EOF
# Source packages, added by Quorvane's tools/windows/ to build for Windows.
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

# has_source PACKAGE VERSION: whether apt knows the source package of VERSION.
has_source() {
  apt-cache showsrc "$1" 2>/dev/null | awk -v want="$2" '$1 == "Version:" && $2 == want { found = 1 } END { exit !found }'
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

# unpack_source FOLDER DSC DESTINATION PATTERN: unpacks the downloaded source
# package DSC into DESTINATION without Debian's patches, then applies those of
# its series whose names match the extended regular expression PATTERN:
# Debian's security fixes, not its packaging. Logs go to FOLDER.
unpack_source() {
  local folder=$1 dsc=$2 destination=$3 pattern=$4 patch
  run "$folder/unpack.log" dpkg-source --skip-patches -x "$dsc" "$destination"
  local series=$destination/debian/patches/series
  [ -f "$series" ] || return 0
  for patch in $(grep -E "$pattern" "$series" || true); do
    say "  $(basename "$destination"): $patch"
    run "$folder/patch.log" patch -d "$destination" -p1 --forward -i "debian/patches/$patch"
  done
}

# build_tree NAME DIR LOG: ninja in DIR, reporting every tenth of the steps.
build_tree() {
  local tree=$1 dir=$2 log=$3
  say "building $tree with $jobs jobs (log: $log)"
  if ! NINJA_STATUS='[%f/%t] ' cmake --build "$dir" --parallel "$jobs" 2>&1 | tee "$log" | report_steps "$tree"; then
    tail -n 40 "$log" >&2
    say "FAILED: building $tree (whole log: $log)" >&2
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
      printf '%s: %s %3d%% (%d/%d steps)\n' "$name" "$1" "$percent" "$done" "$total"
      next=$((percent - percent % 10 + 10))
    fi
  done
}
