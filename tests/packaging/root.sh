# SPDX-License-Identifier: MIT
# Sourced by the Linux package tests: enter_root ROOTFOLDER SCRATCH mounts an
# overlay of the clean root that make-root.sh made (ROOTFOLDER/root, never
# changed itself) at SCRATCH/root, with /proc, /dev and the kept package
# lists and downloads and the X server's socket inside, and undoes it all
# when the test ends. in_root [-C FOLDER] COMMAND... runs COMMAND in it, as
# root, with the display of the test.

root=
root_mounts=()
root_pids=()
leave_root() {
  local pid i
  for pid in "${root_pids[@]}" ${display_keeper:-}; do
    kill "$pid" 2>/dev/null || true
  done
  for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${root_mounts[$i]}" 2>/dev/null || umount -l "${root_mounts[$i]}" || true
  done
}
mount_in_root() {
  mount "$@"
  root_mounts+=("${!#}")
}
enter_root() {
  local folder=$1 scratch=$2
  [ "$(id -u)" -eq 0 ] || fail "the package tests mount and chroot: they need root"
  [ -x "$folder/root/usr/bin/apt-get" ] || fail "no root in $folder: make-root.sh makes it"
  trap leave_root EXIT
  rm -rf "$scratch"
  mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root" "$folder/apt-cache/partial" \
    "$folder/apt-lists/partial"
  root=$scratch/root
  mount_in_root -t overlay overlay \
    -o "lowerdir=$folder/root,upperdir=$scratch/upper,workdir=$scratch/work" "$root"
  mount_in_root -t proc proc "$root/proc"
  mount_in_root --bind /dev "$root/dev"
  mount_in_root --bind "$folder/apt-cache" "$root/var/cache/apt/archives"
  mount_in_root --bind "$folder/apt-lists" "$root/var/lib/apt/lists"
  # The X server's socket alone (its folder is shared by every server on
  # this machine), once the server has made it.
  local display=${DISPLAY#:}
  display=${display%%.*}
  if [ -n "$display" ]; then
    poll 10 test -S "/tmp/.X11-unix/X$display" || fail "no socket /tmp/.X11-unix/X$display"
    mkdir -p "$root/tmp/.X11-unix"
    : >"$root/tmp/.X11-unix/X$display"
    mount_in_root --bind "/tmp/.X11-unix/X$display" "$root/tmp/.X11-unix/X$display"
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  [ -z "${XAUTHORITY:-}" ] || cp "$XAUTHORITY" "$root/tmp/Xauthority"
  mkdir -p "$root/home/player"
  mkdir -m 700 "$root/tmp/runtime-player"
}
# root_command [-C FOLDER] COMMAND...: sets `command` to the call that runs
# COMMAND in the root.
root_command() {
  local folder=/
  if [ "$1" = -C ]; then
    folder=$2
    shift 2
  fi
  command=(chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
    HOME=/home/player XDG_RUNTIME_DIR=/tmp/runtime-player LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive DISPLAY="${DISPLAY:-}"
    XAUTHORITY=/tmp/Xauthority QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
    sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" "$@")
}
in_root() {
  local command
  root_command "$@"
  "${command[@]}"
}
# start_in_root FOLDER COMMAND...: in the background; `quorvane` is its
# process id (chroot, env and sh each hand it on with exec).
start_in_root() {
  local command
  root_command -C "$@"
  { exec "${command[@]}"; } &
  quorvane=$!
  root_pids+=("$quorvane")
}
apt_in_root() {
  in_root apt-get -y -q -o Dpkg::Use-Pty=0 "$@"
}
