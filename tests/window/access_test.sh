#!/usr/bin/env bash
# access_test.sh BINARY ARTIFACTS_DIR: the real window (its own Xvfb when there is no display)
# as a screen reader reads it, on a session bus and an AT-SPI registry of the test's own
# (dbus-run-session, Debian's at-spi2-core), through a client in Python (access_client.py, with
# python3-pyatspi): the ready screen's roles, names and states; a scan started by Start Scan's
# action; the table's rows against the fixture; a row selected and a directory entered through
# the table; Go Up; Export CSV and the message's text; the focus moved by the client and by Tab,
# and Enter pressing the button the client focused. Reading the whole tree draws no frame, and
# the window stays idle while the client listens. Where the test may hold directories back
# (root), the scanning screen's count is seen live and told as it changes.
set -euo pipefail
source "$(dirname "$0")/own_bus.sh"
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
version="$(sed -n 's/.*VERSION_LABEL = "\(.*\)";/\1/p' \
    "$(dirname "$artifacts")/generated/views/version.hpp")"

fixture="$work/fixture"
data="$fixture/data"
mkdir -p "$data/docs" "$data/photos"
head -c 5000 /dev/zero >"$data/photos/b.jpg"
head -c 4000 /dev/zero >"$data/docs/report.pdf"
head -c 3000 /dev/zero >"$data/notes.txt"
printf 'photos\t4.88 KB\tDirectory\ndocs\t3.91 KB\tDirectory\nnotes.txt\t2.93 KB\tFile\n' \
    >"$work/rows"
printf 'report.pdf\t3.91 KB\tFile\n' >"$work/docs-rows"
export_file="$fixture/tarvok-scan-export.csv"

client_pid="" gate_pid=""
# The gate first: while it holds directories, nothing can remove them.
# Each stop may fail (the process is gone): errexit holds in the trap too, and must not skip
# the cleanup.
trap 'kill $gate_pid $client_pid 2>/dev/null || true; cleanup' EXIT
# Sends the client one command and expects "ok"; the rest of its answer is left in `reply`.
ask() {
    local answer
    echo "$*" >&"${CLIENT[1]}"
    read -r answer <&"${CLIENT[0]}" || fail "the client ended at: $*"
    [[ "$answer" == ok* ]] || fail "$*: ${answer#fail }"
    reply="${answer#ok }"
}

use_display
unset NO_AT_BRIDGE  # this test is the one with a screen reader
launch "$data"
coproc CLIENT { exec /usr/bin/python3 "$here/access_client.py"; }
client_pid=$CLIENT_PID

echo "== the ready screen, as read"
ask ready "$data" "$version"
echo "   $reply"
wait_until_idle 30 || fail "the window kept drawing with a screen reader listening"
frame="$(frame_number)"
ask walk
[ "$(frame_number)" = "$frame" ] || fail "reading $reply nodes drew frames"

echo "== Start Scan's action scans; the rows read as the fixture"
ask click Start Scan
ask shows Export CSV
ask rows "$work/rows"
ask select 2 notes.txt
wait_until_idle 30 || fail "the window kept drawing after a row was selected"

echo "== a directory entered through its row, and left through Go Up"
ask enter docs
[ "$reply" = "data / docs" ] || fail "the location reads '$reply'"
ask rows "$work/docs-rows"
ask click Go Up
ask location data
ask gone Go Up

echo "== Export CSV's action exports; the message reads"
rm -f "$export_file"
ask click Export CSV
wait_for 10 test -s "$export_file" || fail "Export CSV's action wrote no file"
ask message
expected="$(/usr/bin/python3 -c 'import json, sys; print(json.dumps([sys.argv[1]]))' \
    "$(printf 'Export successful!\n\nSaved to:\n%s' "$export_file")")"
[ "$reply" = "$expected" ] || fail "the message reads $reply, not $expected"
ask click OK
ask gone OK

echo "== the focus: moved by the client, pressed by Enter; moved by Tab, told to the client"
ask focus New Scan
shot access-new-scan-focused
press_keys Return
ask gone Export CSV
press_keys Tab
ask focused Path:

echo "== while a scan is held back: the count is live, and told as it changes"
held="$work/held"
mkdir -p "$held"
for d in 0 1 2; do
    mkdir -p "$held/d$d"
    for f in 1 2 3; do head -c 100 /dev/zero >"$held/d$d/f$f"; done
done
# Through pipes of its own: the client holds the one coprocess bash keeps.
mkfifo "$work/gate-in" "$work/gate-out"
python3 "$here/gate.py" "$held"/d* <"$work/gate-in" >"$work/gate-out" &
gate_pid=$!
exec {gate_in}>"$work/gate-in" {gate_out}<"$work/gate-out"
read -r answer <&"$gate_out"
if [ "$answer" = ready ]; then
    ask type "$held"
    ask click Start Scan
    ask live
    count="$reply"
    echo step >&"$gate_in"
    read -r answer <&"$gate_out"
    ask counted "$count"
    exec {gate_in}>&-
    wait "$gate_pid" 2>/dev/null || true
    gate_pid=""
    ask shows Export CSV
else
    echo "   (not here: the test cannot hold directories back: $answer)"
    wait "$gate_pid" 2>/dev/null || true
    gate_pid=""
fi
close_and_expect_success
echo "PASS"
