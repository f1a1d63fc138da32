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

skip() { echo "SKIP: $*"; exit 77; }
[ -x "${TARVOK_SLOW_FS:-}" ] || skip "the slow file system was not built (no libfuse3-dev)"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be used here"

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

python3 "$window_tests/close_window.py" "$main_window"
window_gone() { ! xdotool search --pid "$app_pid" --name '^tarvok-scan$' >/dev/null 2>&1; }
# The main thread has ended: all that is left is the thread the kernel holds, or nothing.
main_thread_ended() {
    [ "$(awk '$1 == "State:" { print $2 }' "/proc/$app_pid/status" 2>/dev/null)" = Z ] ||
        ! kill -0 "$app_pid" 2>/dev/null
}
wait_for 15 window_gone || fail "the window stayed after it was closed"
wait_for 15 main_thread_ended || fail "the program did not end on close"
# The server goes: the call fails, and the process is gone with its exit status.
unmount
wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program outlived the server"
set +e
wait "$app_pid"
rc=$?
set -e
app_pid=""
[ "$rc" -eq 0 ] || fail "exit status after close was $rc"

echo "PASS"
