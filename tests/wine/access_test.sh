#!/usr/bin/env bash
# access_test.sh PROBED_EXE UIA_CLIENT_EXE ARTIFACTS_DIR: the Windows program's window as a UI
# Automation client in another process reads it (uia_client.exe, through uiautomationcore's
# client functions), under wine and an Xvfb of its own: the ready screen's elements with their
# control types, names and enabled states in screen order; the keyboard focus Tab moves; after a
# scan, the table's rows and cells, the treemap's items, the details' sections and the bottom
# bar's buttons; the message after an export. Wine's client reaches no control pattern, so the
# scan and the export are started with the mouse here; tarvok_access_tests calls the patterns
# in process. WINEPREFIX must name a prepared prefix (scripts/test-windows.sh makes one).
set -euo pipefail
exe="$1"
client="$2"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
bin=""  # the program is started by launch_under_wine (tests/wine/lib.sh)
source "$here/../window/lib.sh"
use_display
export WINEDEBUG=-all
source "$here/lib.sh"

fixture="$work/fixture"
data="$fixture/data"
mkdir -p "$data/docs" "$data/photos"
head -c 5000 /dev/zero >"$data/photos/b.jpg"
head -c 4000 /dev/zero >"$data/docs/report.pdf"
head -c 3000 /dev/zero >"$data/notes.txt"

# Every element below the window, a line each: depth, control type, name, states.
read_tree() {
    wine "$client" tree 2>"$work/client.err" | tr -d '\r' >"$work/tree" ||
        fail "the client could not read the window: $(cat "$work/client.err")"
    cp "$work/tree" "$artifacts/wine-access-tree.txt"
}
# Whether an element of control type TYPE named NAME, with exactly the STATES, is in the tree.
has() {
    local line
    line="$(printf '%s\t' "$@")"
    cut -f2- "$work/tree" | grep -qxF -- "${line%$'\t'}"
}
expect() { has "$@" || fail "no element: $* (the tree is in $artifacts/wine-access-tree.txt)"; }
# The line number of the element named NAME.
line_of() { cut -f3 "$work/tree" | grep -nxF -- "$1" | head -1 | cut -d: -f1; }
# Waits until the element is there; each look is a walk of the whole tree.
wait_for_element() {
    for _ in $(seq 60); do
        read_tree
        has "$@" && return 0
        sleep 0.5
    done
    fail "no element: $* (the tree is in $artifacts/wine-access-tree.txt)"
}

restart_wine_session
launch_under_wine "$exe" "$data"
rest_pointer

echo "== the ready screen, as read"
read_tree
expect 50032 tarvok-scan enabled
expect 50020 "tarvok-scan GUI" enabled
expect 50004 Path: enabled
expect 50000 Browse enabled
expect 50000 "Start Scan" enabled
expect 50020 "Ready to scan" enabled
[ "$(line_of Browse)" -lt "$(line_of "Start Scan")" ] || fail "Start Scan comes before Browse"

echo "== Tab moves the focus the client sees"
press_keys Tab
wait_for_element 50004 Path: enabled focused
press_keys Tab Tab
wait_for_element 50000 "Start Scan" enabled focused

echo "== the result: the table's rows and cells, the treemap's items, the details"
start_scan
wait_for 60 shows "Export CSV" || fail "the scan did not end"
wait_until_idle 60 || fail "the result screen kept drawing"
wait_for_element 50036 "Tree View" enabled
for row in "photos 4.88 KB Directory" "docs 3.91 KB Directory" "notes.txt 2.93 KB File"; do
    set -- $row
    expect 50029 "$1" enabled
    expect 50020 "$2 $3" enabled
done
expect 50008 Treemap enabled
expect 50007 "photos, 4.88 KB" enabled
expect 50007 "notes.txt, 2.93 KB" enabled
expect 50033 "Selected Item Details" enabled
expect 50020 "Total Size: 11.72 KB" enabled
expect 50000 "Export CSV" enabled
expect 50000 "Start Scan"  # greyed out while a result is shown

echo "== the message after an export"
export_csv
wait_for 20 shows OK || fail "no message after the export"
wait_for_element 50032 Message enabled
grep -q $'\tExport successful!||Saved to:|' "$work/tree" || fail "the message's text is not read"
expect 50000 OK enabled focused
click_widget OK
close_and_expect_success 5
echo "PASS"
