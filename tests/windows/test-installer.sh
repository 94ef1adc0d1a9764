#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-installer.sh INSTALLER ZIP DEMO SCRATCH SHORTCUT_TARGET WINE EXITCODE
# Checks the Windows installer in a new Wine prefix, as a player meets it:
# 1. For all users, silently, into "C:\Spiele\Große Kampagnen": the files
#    are the zip's (ZIP) and the uninstaller, Windows' apps list names it
#    (HKLM), the Start-menu shortcut starts the installed quorvane.exe
#    (read with SHORTCUT_TARGET, a Windows program), which without a game
#    shows the "Error" box and ends with status 0 when Return closes it, and
#    in a copy of the game folder DEMO shows its window. A second install
#    over the first, with the desktop shortcut; then the silent uninstall
#    leaves no file, folder, shortcut or registry entry of it.
# 2. For the current user, silently, into the default folder, which already
#    holds a file of the player's: after a failed start and the uninstall,
#    only that file is left, and nothing in HKCU.
# Runs in the new prefix WINEPREFIX (tests/windows/in-own-prefix.sh gives
# one) on the X display DISPLAY (tests/support/on-xvfb.sh gives one); each
# Windows program's status is its exit code through EXITCODE
# (windows-status.sh).
set -euo pipefail
installer=$1 zip=$2 demo=$3 scratch=$4 shortcut_target=$5 wine=$6 exitcode=$7
here=$(cd "$(dirname "$0")" && pwd)
where=$installer
. "$here/../packaging/drive.sh"
[ -n "${WINEPREFIX:-}" ] || fail "no WINEPREFIX"
# windows PROGRAM [ARGUMENTS...]: runs it, its exit code the status.
windows() { "$here/windows-status.sh" "$wine" "$exitcode" "$@"; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
[ -f "$installer" ] || fail "no installer $installer"

rm -rf "$scratch"
mkdir -p "$scratch"
# Wine takes the command line's letters from the locale: UTF-8 keeps "ß".
export LC_ALL=C.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$display_keeper" 2>/dev/null || true
}
trap cleanup EXIT
# Every Wine process ends at each wineserver -w below, the display's clients too.
keep_display
cp "$shortcut_target" "$WINEPREFIX/drive_c/shortcut-target.exe"
cp "$installer" "$WINEPREFIX/drive_c/setup.exe"
step "a new Wine prefix"

unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
# registry_value HIVE NAME: the text value NAME of the Uninstall key, or
# nothing. Exported to a file: reg's console output would lose "ß".
registry_value() {
  rm -f "$WINEPREFIX/drive_c/key.reg"
  windows reg export "$1\\$key" 'C:\key.reg' /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/key.reg" | tr -d '\r' \
    | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\1/p" | sed 's/\\\\/\\/g; s/\\"/"/g'
}
# class_value HIVE KEY: the default text value of Software\Classes\KEY, or
# nothing; fails when the key is missing.
class_value() {
  rm -f "$WINEPREFIX/drive_c/key.reg"
  windows reg export "$1\\Software\\Classes\\$2" 'C:\key.reg' /y >/dev/null 2>&1 || return 1
  local hive=HKEY_CURRENT_USER
  [ "$1" = HKLM ] && hive=HKEY_LOCAL_MACHINE
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/key.reg" | tr -d '\r' \
    | KEY="[$hive\\Software\\Classes\\$2]" awk '
        /^\[/ { inside = (toupper($0) == toupper(ENVIRON["KEY"])) }
        inside && /^@=/ { print substr($0, 3) }' \
    | sed 's/^"\(.*\)"$/\1/; s/\\\\/\\/g; s/\\"/"/g'
}
# offered HIVE: Quorvane under "Open with" for .vpk, .zip, .7z and .rar, and
# the default program of none of them.
offered() {
  [ "$(class_value "$1" 'Applications\quorvane.exe\shell\open\command')" = "\"$2\\quorvane.exe\" \"%1\"" ] \
    || fail "$1's Open with command is \"$(class_value "$1" 'Applications\quorvane.exe\shell\open\command')\""
  for extension in .vpk .zip .7z .rar; do
    class_value "$1" "$extension\\OpenWithList\\quorvane.exe" >/dev/null \
      || fail "Quorvane is not under Open with for $extension in $1"
    case $(class_value "$1" "$extension" || true) in
      *[Qq]uorvane*) fail "the installer made itself $extension's default program" ;;
    esac
  done
}
not_offered() {
  class_value "$1" 'Applications\quorvane.exe' >/dev/null && fail "the uninstall left $1's Applications\\quorvane.exe"
  for extension in .vpk .zip .7z .rar; do
    class_value "$1" "$extension\\OpenWithList\\quorvane.exe" >/dev/null \
      && fail "the uninstall left Quorvane under Open with for $extension in $1"
  done
  return 0
}
# install ARGUMENTS...: runs the installer silently and waits for its end.
# Through cmd, which hands on the command line as typed: /D= takes the rest
# of it, spaces included, only unquoted (wine would quote it).
install() {
  # Slowest seen: 3.8 s.
  timed "installer: install" 120 "$here/windows-status.sh" "$wine" "$exitcode" \
    cmd /c "C:\setup.exe /S $*" || fail "the installer ended with status $?"
  wait_for_wine
}
# wait_for_wine: every Wine process of the prefix has ended. Slowest seen: 2.9 s.
wait_for_wine() { timed "installer: wineserver end" 120 wineserver -w; }
# uninstall FOLDER: the uninstaller in FOLDER copies itself away and runs
# from there; wineserver -w waits for that copy.
uninstall() {
  # Slowest seen: 1.4 s.
  timed "installer: uninstall" 120 "$here/windows-status.sh" "$wine" "$exitcode" \
    "$1\\Uninstall.exe" /S || fail "the uninstaller ended with status $?"
  wait_for_wine
}
# files FOLDER: every file below FOLDER, relative, sorted.
files() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }
zip_files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
# start FOLDER PROGRAM: PROGRAM (a Windows path) started in FOLDER.
start() {
  (cd "$1" && exec timeout 240 "$here/windows-status.sh" "$wine" "$exitcode" "$2") &
  quorvane=$!
}
# check_shortcut LINK PROGRAM FOLDER: the shortcut LINK starts PROGRAM in FOLDER.
check_shortcut() {
  [ -f "$(unix_path "$1")" ] || fail "no shortcut $1"
  local read
  read=$(windows 'C:\shortcut-target.exe' "$1" | tr -d '\r')
  [ "$read" = "$2"$'\n'"$3" ] || fail "the shortcut $1 starts \"${read%%$'\n'*}\" in \"${read#*$'\n'}\""
  [ -f "$(unix_path "$2")" ] || fail "the shortcut's program $2 is missing"
}

# 1. For all users, into a folder whose name holds a space and non-ASCII letters.
folder='C:\Spiele\Große Kampagnen'
mkdir -p "$WINEPREFIX/drive_c/Spiele"
install /AllUsers "/D=$folder"
installed=$(unix_path "$folder")
[ -d "$installed" ] || fail "nothing installed in $folder"
[ "$(files "$installed")" = "$(printf '%s\n' "$zip_files" Uninstall.exe | sort)" ] \
  || fail "the installed files differ from the zip's and the uninstaller:
$(diff <(printf '%s\n' "$zip_files" Uninstall.exe | sort) <(files "$installed") || true)"
[ "$(registry_value HKLM DisplayName)" = Quorvane ] || fail "no Quorvane in HKLM's apps list"
[ "$(registry_value HKLM InstallLocation)" = "$folder" ] || fail "HKLM's apps list names another folder"
[ "$(registry_value HKLM UninstallString)" = "\"$folder\\Uninstall.exe\"" ] \
  || fail "the apps list's uninstaller is \"$(registry_value HKLM UninstallString)\""
[ -z "$(registry_value HKCU DisplayName)" ] || fail "an install for all users wrote HKCU's apps list"
offered HKLM "$folder"
menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quorvane.lnk'
check_shortcut "$menu" "$folder\\quorvane.exe" "$folder"
[ ! -e "$(unix_path 'C:\users\Public\Desktop\Quorvane.lnk')" ] || fail "a desktop shortcut nobody asked for"
step "installed for all users in \"$folder\": the zip's files, the apps list entry, the Start-menu shortcut"

# Started as the Start-menu shortcut starts it: in the install folder, no game there.
start "$installed" "$folder\\quorvane.exe"
close_error_box "$scratch/error-box.png"
wait_for_status 0
step "started from its folder without a game: the Error box, closed by Return, status 0"
game=$WINEPREFIX/drive_c/game
cp -r "$demo" "$game"
start "$game" "$folder\\quorvane.exe"
window=$(main_window)
kill "$quorvane" 2>/dev/null || true
wait "$quorvane" 2>/dev/null || true
wait_for_wine
step "in the demo game folder: the 669 x 631 window"

install /AllUsers /DesktopShortcut "/D=$folder"
check_shortcut 'C:\users\Public\Desktop\Quorvane.lnk' "$folder\\quorvane.exe" "$folder"
[ "$(files "$installed")" = "$(printf '%s\n' "$zip_files" Uninstall.exe | sort)" ] \
  || fail "a second install changed the files"
step "installed again over the first, with the desktop shortcut"

uninstall "$folder"
[ ! -e "$installed" ] || fail "the uninstall left in $folder: $(files "$installed" | tr '\n' ' ')"
[ -d "$WINEPREFIX/drive_c/Spiele" ] || fail "the uninstall removed C:\\Spiele, the player's folder"
[ ! -e "$(unix_path "$menu")" ] || fail "the uninstall left the Start-menu shortcut"
[ ! -e "$(unix_path 'C:\users\Public\Desktop\Quorvane.lnk')" ] || fail "the uninstall left the desktop shortcut"
windows reg query "HKLM\\$key" >/dev/null 2>&1 && fail "the uninstall left HKLM's apps list entry"
not_offered HKLM
step "uninstalled: no file, shortcut, apps list or Open with entry left"

# 2. For the current user, in the default folder; the player keeps a file there.
install /CurrentUser
user_folder=$(registry_value HKCU InstallLocation)
[ -n "$user_folder" ] || fail "no Quorvane in HKCU's apps list"
case $user_folder in
  'C:\users\'*'\AppData\Local\Programs\Quorvane') ;;
  *) fail "a per-user install went to $user_folder" ;;
esac
windows reg query "HKLM\\$key" >/dev/null 2>&1 && fail "a per-user install wrote HKLM's apps list"
offered HKCU "$user_folder"
user_installed=$(unix_path "$user_folder")
[ "$(files "$user_installed")" = "$(printf '%s\n' "$zip_files" Uninstall.exe | sort)" ] \
  || fail "the per-user install's files differ from the zip's"
user_menu=$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs\Quorvane.lnk'
check_shortcut "$user_menu" "$user_folder\\quorvane.exe" "$user_folder"
echo "my notes" >"$user_installed/notes.txt"
start "$user_installed" "$user_folder\\quorvane.exe"
close_error_box "$scratch/error-box-user.png"
wait_for_status 0
wait_for_wine
uninstall "$user_folder"
[ "$(files "$user_installed")" = notes.txt ] || fail "the per-user uninstall left: $(files "$user_installed" | tr '\n' ' ')"
[ ! -e "$(unix_path "$user_menu")" ] || fail "the per-user uninstall left the Start-menu shortcut"
windows reg query "HKCU\\$key" >/dev/null 2>&1 && fail "the per-user uninstall left HKCU's apps list entry"
not_offered HKCU
step "for the current user in \"$user_folder\": installed, started, uninstalled; only the player's file is left"
