#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-deb.sh DEB ROOTFOLDER DEMO SCRATCH VERSION
# Checks that the package depends on libarchive13 (dpkg-shlibdeps reads it
# from the programs) and libsdl2-2.0-0 (which the window loads itself), then installs it into an overlay of the clean Debian
# 12 root (make-root.sh), which holds no Qt: apt-get pulls what the package's
# dependencies name (without recommended packages, so the dependencies alone
# must do). Then the installed programs run: quorvane-check --version; on the
# offscreen platform Quorvane starts and waits in its box; on the X display
# in DISPLAY (tests/support/on-xvfb.sh gives one) the "Error" box shows
# without a game and Return ends the program with status 0, and in a copy of
# the game folder DEMO its window shows every demo picture. The desktop entry
# and metainfo as installed pass desktop-file-validate and appstreamcli (the
# host's). A second install over the first, then apt-get remove and purge,
# leave none of the package's files.
set -euo pipefail
deb=$1 rootfolder=$2 demo=$3 scratch=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
where=$scratch
. "$here/drive.sh"
. "$here/root.sh"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
[ -f "$deb" ] || fail "no package $deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libarchive13 libsdl2-2.0-0; do
  grep -q -E "(^|, )$library( |,|\$)" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
echo "the package depends on libarchive13 and libsdl2-2.0-0"
enter_root "$rootfolder" "$scratch"
keep_display

[ -z "$(in_root dpkg-query -W -f '${Package}\n' | grep -i -E 'qt|quorvane' || true)" ] \
  || fail "the root holds Qt or Quorvane before the install"
apt_in_root update >"$scratch/update.log" 2>&1 || { cat "$scratch/update.log"; fail "apt-get update"; }
cp "$deb" "$root/tmp/quorvane.deb"
before=$(in_root dpkg-query -W -f '${Package}\n' | wc -l)
apt_in_root install --no-install-recommends /tmp/quorvane.deb >"$scratch/install.log" 2>&1 \
  || { tail -n 40 "$scratch/install.log"; fail "apt-get install of the package"; }
step "apt-get install: the package and $(($(in_root dpkg-query -W -f '${Package}\n' | wc -l) - before - 1)) packages it needs"

[ "$(in_root quorvane-check --version)" = "quorvane-check $version" ] \
  || fail "quorvane-check --version says \"$(in_root quorvane-check --version)\""
echo "quorvane-check --version: quorvane-check $version"
desktop-file-validate "$root/usr/share/applications/quorvane.desktop" \
  || fail "the installed desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml" \
  || fail "the installed metainfo does not validate"
echo "the installed desktop entry and metainfo validate"

# Offscreen, the box can be seen by no one: a start that fails (no platform
# plug-in, a missing library) ends at once, one that shows the box waits in it.
DISPLAY= QT_QPA_PLATFORM=offscreen start_in_root /home/player quorvane
# Slowest seen: 0.14 s.
poll "package: waiting in its box" 30 waits_in_a_box || fail "offscreen, quorvane ended instead of waiting in its box"
kill "$quorvane"
wait "$quorvane" 2>/dev/null || true
echo "offscreen: started, and waiting in its box"

start_in_root /home/player quorvane
close_error_box "$scratch/error-box.png"
wait_for_status 0
step "without a game: the Error box, closed by Return, status 0"

cp -r "$demo" "$root/home/player/game"
start_in_root /home/player/game quorvane
window=$(main_window)
show_demo_pictures "$window" "$scratch"
kill "$quorvane"
wait "$quorvane" 2>/dev/null || true
step "in the demo game folder: the 669 x 631 window, every demo picture shown"

# What the package owns, its folders included; the folders it shares with
# others stay.
in_root dpkg-query -L quorvane | sort >"$scratch/owned"
apt_in_root install --reinstall --no-install-recommends /tmp/quorvane.deb >>"$scratch/install.log" 2>&1 \
  || fail "a second install over the first"
apt_in_root remove quorvane >"$scratch/remove.log" 2>&1 || fail "apt-get remove"
left=()
while read -r path; do
  [ -e "$root$path" ] || continue
  [ -d "$root$path" ] && [ -n "$(in_root dpkg-query -S "$path" 2>/dev/null)" ] && continue
  left+=("$path")
done <"$scratch/owned"
[ ${#left[@]} -eq 0 ] || fail "apt-get remove left: ${left[*]}"
# apt knows a package from a file only while it is installed.
in_root dpkg --purge quorvane >>"$scratch/remove.log" 2>&1 || fail "dpkg --purge"
in_root dpkg-query -W quorvane >/dev/null 2>&1 && fail "dpkg still knows quorvane after purge"
step "installed twice, started, removed and purged: none of its $(wc -l <"$scratch/owned") paths left"
