#!/usr/bin/env bash
# hung_storage_test.sh BINARY ARTIFACTS_DIR: Start Scan on a folder whose lookup never comes
# back (bench/slow_fs with a delay of an hour, as a dead network server): the window shows the
# ready screen, drawing no frames while the check waits but each input it gets, and closing it
# ends the program at once, its check left waiting.
# A call the server has taken holds its thread in the kernel until the server answers or goes
# (FUSE waits such a call out even for a killed process), so the program's process is gone
# only then; its window and every other thread are gone at once. Exits 77 (skipped) where FUSE
# cannot be used. Screenshots go to ARTIFACTS_DIR.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

need_fuse "${TARVOK_SLOW_FS:-}" "the slow file system"

source_dir="$work/source"
mount_point="$work/dead"
mkdir -p "$source_dir/folder" "$mount_point"
# In the foreground, so that its id is known; every lookup sleeps an hour. Nothing may look
# at the mount point but the program: a stat of it would wait the hour too.
"$TARVOK_SLOW_FS" "$source_dir" "$mount_point" 3600000000 -f >"$work/slow_fs.log" 2>&1 &
slow_fs_pid=$!
mounted() { grep -q " $mount_point fuse" /proc/mounts; }
# Its threads sleep through a plain kill; killed for good, it takes the mount's connection with
# it, and every call waiting on it fails.
unmount() {
    if mounted; then umount -l "$mount_point" 2>/dev/null || fusermount3 -u -z "$mount_point"; fi
    kill -KILL "$slow_fs_pid" 2>/dev/null || true
}
# Unmounted before lib.sh's cleanup removes the work folder, which would wait on the mount.
trap 'unmount; cleanup' EXIT
wait_for 10 mounted || skip "the slow file system could not be mounted"

use_display
launch "$mount_point/folder"
start_scan
# The check waits beside the frames, which ask for none meanwhile: the window settles and waits,
# the ready screen on it, and still draws what input brings.
wait_until_idle 30 || fail "the window went on drawing while the check waited"
shows "Start Scan" || fail "the window no longer shows its top bar"
hides "OK" || fail "a message appeared while the check waited"
rest_pointer
shot hung-check

# The server goes: the call fails, and the process is gone with its exit status.
close_while_storage_hangs unmount

echo "PASS"
