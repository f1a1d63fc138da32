#!/usr/bin/env bash
# hung_folder_test.sh BINARY ARTIFACTS_DIR: a scan that meets a folder whose listing never comes
# (the tests' fault file system, tests/support/fault_fs, serving a folder named "hang-list", as
# a dead network server would). Once the count and the path stand still the window draws no
# frames; once the folder answers it draws again and the scan goes on to its result; closing
# the window while the folder hangs ends the program at once. Exits 77 (skipped) where FUSE
# cannot be used. Screenshots go to ARTIFACTS_DIR, named hung-folder-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

need_fuse "${TARVOK_FAULT_FS:-}" "the fault file system"

source_dir="$work/source"
mount_point="$work/mount"
mkdir -p "$source_dir/before" "$source_dir/hang-list" "$source_dir/after" "$mount_point"
for folder in before hang-list after; do
    for file in 1 2 3; do head -c 100 /dev/zero >"$source_dir/$folder/f$file"; done
done

faults_pid="" faults_out=""
mounted() { grep -q " $mount_point fuse" /proc/mounts; }
# Serves the source at the mount point, in the foreground, so that its id is the test's and its
# notices come here: "ready" once mounted, then "hang <call> <path>" as each call begins to hang.
mount_faults() {
    coproc FAULTS { exec "$TARVOK_FAULT_FS" "$source_dir" "$mount_point" 2>>"$work/fault_fs.log"; }
    faults_pid=$FAULTS_PID faults_out=${FAULTS[0]}
    local notice=""
    read -r -t 60 notice <&"$faults_out" || true
    [ "$notice" = ready ] || skip "the fault file system could not be mounted here"
}
# Waits until the server says that a call on PATH hangs.
await_hang() {
    local notice=""
    while read -r -t 60 notice <&"$faults_out"; do
        [[ "$notice" == "hang "*" $1" ]] && return 0
    done
    fail "the scan never waited on $1"
}
# Lets every hanging call go, and every later one.
release_faults() { kill -USR1 "$faults_pid"; }
unmount() {
    [ -n "$faults_pid" ] || return 0
    kill -USR1 "$faults_pid" 2>/dev/null || true
    if mounted; then umount -l "$mount_point" 2>/dev/null || fusermount3 -u -z "$mount_point"; fi
    kill "$faults_pid" 2>/dev/null || true
    wait "$faults_pid" 2>/dev/null || true
    faults_pid=""
}
# Unmounted before lib.sh's cleanup removes the work folder, which would wait on the mount.
trap 'unmount; cleanup' EXIT

# The scan's frames have stopped: no frame over a stretch with no input. The stretch is what is
# measured, not a wait for something to happen.
stays_idle() {
    wait_until_idle 30 || fail "$1: the window never stopped drawing"
    local before
    before="$(frame_number)"
    sleep 3
    [ "$(frame_number)" = "$before" ] || fail "$1: frames $before to $(frame_number) with no input"
}

use_display
mount_faults
launch "$mount_point"
rest_pointer
start_scan
rest_pointer

echo "== while the scan waits on the folder, the window draws nothing"
await_hang /hang-list
stays_idle "the scan waiting"
shows "Scanning in progress" || fail "the scanning screen is not shown"
shot hung-folder-waiting
still="$(frame_number)"

echo "== once the folder answers, the frames go on and the result arrives"
release_faults
wait_for 30 drawn_since $((still + 1)) || fail "no frame once the folder answered"
wait_for 60 shows "Export CSV" || fail "no result once the folder answered"
shot hung-folder-result
close_and_expect_success
unmount

echo "== closing the window while the scan waits on the folder ends the program"
mount_faults
launch "$mount_point"
start_scan
await_hang /hang-list
close_while_storage_hangs release_faults

echo "PASS"
