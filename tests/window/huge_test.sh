#!/usr/bin/env bash
# huge_test.sh BINARY ARTIFACTS_DIR: the real window on trees the size real disks hold (its own
# Xvfb when there is no display). One directory of 200,000 files: the result screen, scrolling
# its table a long way, a row click, the whole export checked record by record, New Scan. Then a
# scan of "/" (through /proc and /sys too), whatever the machine holds: it ends and its result can
# be browsed. Screenshots go to ARTIFACTS_DIR, named huge-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

# Where the layout puts things: the location bar's row at y 103, the table's body rows from
# y 177 with its scroll bar at x 393, the details panel, the message window's title bar, the
# treemap's area from x 700 to 983 and y 158 to 640; the heading of the screen below the top bar.
WHOLE="1000x700+0+0"
LOCATION_BAR="680x24+0+91"
TABLE_BODY="392x463+8+177"
DETAILS="260x340+416+150"
MESSAGE_TITLE="250x18+62+62"
TREEMAP="283x482+700+158"
SCAN_HEADING="400x30+0+88"
TOOLTIP_AREA="320x260+520+270"  # around a pointer at (840, 400), above or below it
SCROLL_BAR_X=393
row_y() { echo $((187 + 20 * $1)); }
NAME_X=60
rest_pointer() { point_at 600 685; }  # an empty spot of the bottom bar

# The region GEOMETRY has stopped changing: two looks 2 seconds apart are the same. Frames of
# this tree take about a second under a software renderer, and input reaches the program once
# per frame, so a scroll goes on after xdotool has ended.
still() { shot huge-settling "$1"; sleep 2; looks_like huge-settling "$1"; }
settle() { wait_for 30 still "$1" || fail "the window kept changing"; }
# Presses the table's scroll bar at FROM_Y (the thumb jumps there), drags it to TO_Y and holds it
# there until the table has followed: a button released between two frames ends the drag where
# the earlier frame saw the pointer.
drag_scroll_bar() {
    local from="$1" to="$2" step
    point_at "$SCROLL_BAR_X" "$from"
    shot huge-before-drag "$TABLE_BODY"
    xdotool mousedown 1
    for step in 1 2 3 4 5; do
        xdotool mousemove "$((win_x + SCROLL_BAR_X))" "$((win_y + from + (to - from) * step / 5))"
        sleep 0.1
    done
    wait_for 10 differs_from huge-before-drag "$TABLE_BODY" || fail "the drag did not scroll"
    settle "$TABLE_BODY"
    xdotool mouseup 1
    rest_pointer
}

# Clicks the Name cell of row N and keeps the pointer there until the details show the row: a
# button releases on the frame after the click, and only while the pointer is still on it.
click_row() {
    shot huge-before-click "$DETAILS"
    click_at "$NAME_X" "$(row_y "$1")"
    wait_for 10 differs_from huge-before-click "$DETAILS" || fail "details did not follow the click"
    rest_pointer
}

# Pixels of the region GEOMETRY still in the panel colour (#0F1016).
panel_pixels() {
    shot current "$1"
    convert "$artifacts/current.png" -fill black +opaque '#0F1016' -fill white -opaque '#0F1016' \
        -format '%[fx:round(mean*w*h)]' info:
}
treemap_drawn() { [ "$(panel_pixels "$TREEMAP")" -lt 1000 ]; }

echo "== [${SECONDS}s] 200,000 files in one directory"
# Sizes come in equal pairs whose names start with a (lowercase) and B (uppercase), so the
# order of equal sizes is byte-wise; the numbers are a permutation, so names and sizes are not
# in the same order.
fixture="$work/huge"
many="$fixture/many"
python3 - "$many" <<'PY'
import os, sys
folder = sys.argv[1]
os.makedirs(folder)
for i in range(200_000):
    name = ("B" if i % 2 else "a") + f"{i * 7919 % 200_000:06d}"
    fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.ftruncate(fd, i // 2)
    os.close(fd)
PY
launch "$many"
rest_pointer
shot huge-ready "$WHOLE"
start_scan
rest_pointer
wait_for 60 treemap_drawn || fail "no treemap after the scan"
sleep 0.3
shot huge-result "$WHOLE"
shot huge-top-rows "$TABLE_BODY"
[ "$(panel_pixels "$TABLE_BODY")" -lt 150000 ] || fail "the table shows no rows"

echo "== [${SECONDS}s] the mouse wheel scrolls the table a long way and the window keeps repainting"
point_at 200 400
xdotool click --repeat 150 --delay 10 5
wait_for 10 differs_from huge-top-rows "$TABLE_BODY" || fail "the wheel did not scroll the table"
settle "$TABLE_BODY"
shot huge-wheel-rows "$TABLE_BODY"
click_row 5
shot huge-scrolled-selected "$WHOLE"

echo "== [${SECONDS}s] dragging the scroll bar reaches the last rows and comes back to the first"
drag_scroll_bar 200 660
shot huge-bottom "$WHOLE"
# Back at the top with row 0 selected again, the table must look exactly as it first did.
drag_scroll_bar 600 150
click_row 0
wait_for 10 looks_like huge-top-rows "$TABLE_BODY" || fail "the first rows did not come back"

echo "== [${SECONDS}s] Export CSV writes all 200,001 nodes"
export_file="$fixture/tarvok-scan-export.csv"
shot huge-no-message "$MESSAGE_TITLE"
export_csv
# The message comes in the frame that wrote the file, after it was closed.
wait_for 30 differs_from huge-no-message "$MESSAGE_TITLE" || fail "no message after the export"
shot huge-exported "$WHOLE"
# The check runs beside the clicks that follow; its result is awaited before the window closes.
python3 - "$export_file" "$many" >"$work/export-check.log" 2>&1 <<'PY' &
import csv, os, sys
export_file, folder = sys.argv[1], sys.argv[2]
with open(export_file, "rb") as f:
    raw = f.read()
assert raw.endswith(b"\n") and b"\r" not in raw, "records must end in LF only"
with open(export_file, newline="", encoding="utf-8") as f:
    records = list(csv.reader(f))
on_disk = [(e.name, e.stat().st_size) for e in os.scandir(folder)]
files = sorted(on_disk, key=lambda entry: (-entry[1], entry[0].encode()))
expected = [["Path", "Name", "Type", "Size (bytes)"],
            ["many", "many", "Directory", str(sum(size for _, size in files))]]
expected += [[f"many/{name}", name, "File", str(size)] for name, size in files]
assert len(records) == 200_002, f"{len(records)} records"
assert len({r[1] for r in records[2:]}) == 200_000, "names repeat"
for number, (got, want) in enumerate(zip(records, expected), start=1):
    assert got == want, f"record {number}: {got} instead of {want}"
PY
export_check=$!
click_at 80 177  # the message window's OK
wait_for 10 looks_like huge-no-message "$MESSAGE_TITLE" || fail "message window did not close"

echo "== [${SECONDS}s] New Scan brings the ready screen back"
new_scan  # the ready screen shows nothing where the pointer stays
wait_for 10 looks_like huge-ready "$WHOLE" || fail "ready screen did not come back"
wait "$export_check" || fail "the export does not describe the fixture: $(cat "$work/export-check.log")"
close_and_expect_success
rm -rf "$fixture"

echo "== [${SECONDS}s] a scan of /"
# A folder named through a final ".." has no name of its own and is shown as ".", as the root
# of "/" is: the location bar of its result is what the result of "/" must show.
mkdir -p "$work/dot/sub"
head -c 100 /dev/zero >"$work/dot/file"
launch "$work/dot/sub/.."
start_scan
rest_pointer
wait_for 30 treemap_drawn || fail "no treemap after the scan of a small folder"
shot huge-dot-location "$LOCATION_BAR"
close_and_expect_success

launch /
rest_pointer
shot huge-root-ready "$WHOLE"
shot huge-ready-heading "$SCAN_HEADING"
shot huge-root-no-message "$MESSAGE_TITLE"
start_scan
rest_pointer
wait_for 10 differs_from huge-ready-heading "$SCAN_HEADING" || fail "the scan did not start"
looks_like huge-root-no-message "$MESSAGE_TITLE" || fail "a message came instead of the scan"

wait_for 100 looks_like huge-dot-location "$LOCATION_BAR" ||
    fail "no result screen named . after the scan of /"
wait_for 10 treemap_drawn || fail "no treemap for /"
shot huge-root-result "$WHOLE"

echo "== [${SECONDS}s] hovering the largest tile of / shows its tooltip"
shot huge-root-no-tooltip "$TOOLTIP_AREA"
point_at 840 400
wait_for 10 differs_from huge-root-no-tooltip "$TOOLTIP_AREA" || fail "no tooltip"
shot huge-root-tooltip "$WHOLE"
close_and_expect_success
echo "PASS"
