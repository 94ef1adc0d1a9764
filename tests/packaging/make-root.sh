#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make-root.sh FOLDER
# Makes FOLDER/root, a clean Debian 12 without Qt (debootstrap --variant=minbase
# from the Debian mirror this machine already uses), once: FOLDER/stamp says
# what it was made from, and a later run with the same stamp keeps it. The
# package tests never change it; each mounts an overlay of its own on top.
set -euo pipefail
folder=$1
root=$folder/root

# The first Debian mirror in apt's sources (deb822 or one-line form) that
# serves bookworm, and the one for its security updates.
mirror_for() {
  local suite=$1 file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    case $file in
      *.sources)
        awk -v suite="$suite" '
          /^[[:space:]]*$/ { if (deb && has) { print uri; exit } deb = has = 0; uri = ""; next }
          /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
          /^URIs:/ { uri = $2 }
          /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) has = 1 }
          END { if (deb && has) print uri }' "$file"
        ;;
      *)
        awk -v suite="$suite" '$1 == "deb" { u = 2; if ($2 ~ /^\[/) { while ($u !~ /\]$/) u++; u++ }
          if ($(u + 1) == suite) { print $u; exit } }' "$file"
        ;;
    esac
  done | head -n 1
}
mirror=$(mirror_for bookworm)
security=$(mirror_for bookworm-security)
[ -n "$mirror" ] || { echo "make-root.sh: no Debian mirror for bookworm in apt's sources" >&2; exit 1; }

stamp="debootstrap --variant=minbase bookworm $mirror; security: ${security:-none}; $(sha256sum "$0" | cut -c1-16)"
if [ -f "$folder/stamp" ] && [ "$(cat "$folder/stamp")" = "$stamp" ] && [ -x "$root/usr/bin/apt-get" ]; then
  exit 0
fi
command -v debootstrap >/dev/null || { echo "make-root.sh: debootstrap is not installed" >&2; exit 1; }

echo "Making a clean Debian 12 root in $root from $mirror (once; a few minutes)..."
started=$SECONDS
rm -rf "$root" "$root.new" "$folder/stamp"
mkdir -p "$folder"
debootstrap --variant=minbase bookworm "$root.new" "$mirror" >"$folder/debootstrap.log" 2>&1 || {
  tail -n 30 "$folder/debootstrap.log" >&2
  echo "make-root.sh: debootstrap failed (log: $folder/debootstrap.log)" >&2
  exit 1
}
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -z "$security" ] || echo "deb $security bookworm-security main"
} >"$root.new/etc/apt/sources.list"
# Packages installed in the root start no service (the x11-common one would
# empty /tmp/.X11-unix, the host's X sockets included).
printf '#!/bin/sh\nexit 101\n' >"$root.new/usr/sbin/policy-rc.d"
chmod +x "$root.new/usr/sbin/policy-rc.d"
# Downloaded packages are not kept inside: the tests keep them in a cache of their own.
rm -rf "$root.new/var/cache/apt/archives/"*.deb "$root.new/var/lib/apt/lists/"*
mv "$root.new" "$root"
echo "$stamp" >"$folder/stamp"
echo "The root is ready ($((SECONDS - started)) s, $(du -sh "$root" | cut -f1))."
