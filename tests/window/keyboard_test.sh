#!/usr/bin/env bash
# keyboard_test.sh BINARY ARTIFACTS_DIR: a journey through the real window by keyboard alone (its
# own Xvfb when there is no display): Tab to Start Scan and Enter, Tab to the table, Down and
# Enter into a directory, Backspace back up, Tab to Export CSV and Enter, Enter again to close
# the message. Every key is pressed and released at once, as on-screen keyboards and other
# programs that type for the user send them. Screenshots go to ARTIFACTS_DIR, named keyboard-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

WHOLE="1000x700+0+0"
fixture="$work/fixture"
data="$fixture/data"
mkdir -p "$data/docs" "$data/photos"
head -c 5000 /dev/zero >"$data/photos/b.jpg"
head -c 4000 /dev/zero >"$data/docs/report.pdf"
head -c 3000 /dev/zero >"$data/notes.txt"
export_file="$fixture/tarvok-scan-export.csv"
expected="$work/expected.csv"
cat >"$expected" <<'CSV'
Path,Name,Type,Size (bytes)
data,data,Directory,12000
data/photos,photos,Directory,5000
data/photos/b.jpg,b.jpg,File,5000
data/docs,docs,Directory,4000
data/docs/report.pdf,report.pdf,File,4000
data/notes.txt,notes.txt,File,3000
CSV

# KEYS... typed into the window, each pressed and released at once as an on-screen keyboard
# does, the next once a frame has seen the last; then the window is left to settle.
keys() {
    press_keys "$@"
    wait_until_idle 30 || fail "the window kept drawing after $*"
}

# The location bar: the location text, and Go Up once there is a parent.
location() { shot keyboard-location-now "$LOCATION_BAR"; }
LOCATION_BAR=""

echo "== Tab to Start Scan, Enter"
launch "$data"
rest_pointer
wait_until_idle 30 || fail "the window kept drawing"
keys Tab Tab Tab
shot keyboard-start-focused "$WHOLE"
keys Return
wait_for 30 shows "Export CSV" || fail "Enter on Start Scan did not scan"
wait_until_idle 30 || fail "the window kept drawing"
LOCATION_BAR="$(location_bar)"
shot keyboard-root "$LOCATION_BAR"
hides "Go Up" || fail "Go Up at the root"

echo "== Tab to the table, Down, Enter: into docs"
keys Tab Down
shot keyboard-table "$WHOLE"
keys Return
wait_for 10 shows "Go Up" || fail "Enter on a directory did not enter it"
shot keyboard-entered "$WHOLE"

echo "== Backspace: back up"
keys BackSpace
wait_for 10 hides "Go Up" || fail "Backspace did not go up"
wait_for 10 looks_like keyboard-root "$LOCATION_BAR" || fail "not back at the root"

echo "== Tab to Export CSV, Enter; Enter closes the message"
rm -f "$export_file"
keys Tab
keys Return
wait_for 10 test -s "$export_file" || fail "Enter on Export CSV wrote no file"
cmp "$expected" "$export_file" || {
    diff "$expected" "$export_file" >&2 || true
    fail "export differs from the expected file"
}
wait_for 10 shows OK || fail "no message after the export"
shot keyboard-message "$WHOLE"
keys Return
wait_for 10 hides OK || fail "Enter did not close the message"
shot keyboard-done "$WHOLE"
close_and_expect_success
echo "PASS"
