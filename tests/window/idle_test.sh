#!/usr/bin/env bash
# idle_test.sh BINARY ARTIFACTS_DIR: the real window (its own Xvfb when there is no display)
# draws nothing while nothing on it can change, on the ready screen, on a result and in the
# message window, and still answers at once after such a stretch: a click starts a scan, Export
# CSV writes its file, OK closes the message. Screenshots go to ARTIFACTS_DIR, named idle-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

fixture="$work/idle"
mkdir -p "$fixture/data/sub"
head -c 5000 /dev/zero >"$fixture/data/big.bin"
head -c 700 /dev/zero >"$fixture/data/sub/small.txt"
export_file="$fixture/tarvok-scan-export.csv"

# Once the window has stopped drawing, it draws no frame over a stretch with no input. The
# stretch is what is measured, not a wait for something to happen.
stays_idle() {
    wait_until_idle 30 || fail "$1: the window never stopped drawing"
    local before
    before="$(frame_number)"
    sleep 3
    [ "$(frame_number)" = "$before" ] || fail "$1: frames $before to $(frame_number) with no input"
    shot "idle-$1"
}

use_display
launch "$fixture/data"
rest_pointer
stays_idle ready

echo "== after the stretch a click starts the scan"
start_scan
wait_for 30 shows "Export CSV" || fail "the scan did not start or finish"
rest_pointer
stays_idle result

echo "== after the stretch Export CSV writes its file and says so"
rm -f "$export_file"
export_csv
wait_for 10 test -s "$export_file" || fail "no export file"
grep -q '^data,data,Directory,5700$' "$export_file" || fail "root row missing"
wait_for 10 shows OK || fail "no message after the export"
rest_pointer
stays_idle message

echo "== after the stretch OK closes the message"
click_widget OK
wait_for 10 hides OK || fail "the message stayed"
close_and_expect_success
echo "PASS"
