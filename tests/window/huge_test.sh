#!/usr/bin/env bash
# huge_test.sh BINARY ARTIFACTS_DIR: the real window on trees the size real disks hold (its own
# Xvfb when there is no display). One directory of 200,000 files: the result screen, scrolling
# its table a long way, a row click, the whole export checked record by record, New Scan. Then a
# system of the test's own, named as "/" is (through a final ".."): wide and deep folders, links
# in a loop and to "/", a pipe; its scan ends and its result can be browsed. Screenshots go to
# ARTIFACTS_DIR, named huge-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

WHOLE="1000x700+0+0"
# Regions of the result screen, found once it is on screen.
TABLE_BODY="" DETAILS="" TREEMAP="" SCROLL_BAR_X="" BODY_TOP="" BODY_BOTTOM=""
find_result_regions() {
    local r
    r="$(widget_rect tree_table)" || fail "no table"
    set -- $r
    TABLE_BODY="$(($3 - 15 - $1))x$(($4 - $2 - 20))+$1+$(($2 + 20))"  # below the header row
    SCROLL_BAR_X=$(($3 - 7)) BODY_TOP=$(($2 + 20)) BODY_BOTTOM=$4
    DETAILS="$(widget_geometry details_panel)"
    TREEMAP="$(widget_geometry treemap_area)"
}

# Frames of this tree take about a second under a software renderer: the window has stopped
# drawing once it has been quiet for longer than its frames take.
settle() { wait_until_idle 60 || fail "the window kept drawing"; }
# While a button is held the window draws on: the region GEOMETRY has stopped changing when
# it looks the same after the frames the window draws after input.
still_while_held() {
    shot huge-settling "$1"
    wait_frames "$SETTLE_FRAMES"
    looks_like huge-settling "$1"
}
# Presses the table's scroll bar at FROM_Y (the thumb jumps there), drags it to TO_Y and holds it
# there until the table has followed: a button released between two frames ends the drag where
# the earlier frame saw the pointer. The press is held still for a few frames first, since a
# frame that first sees the button down with the pointer already moved on sees no press on the
# bar; every step of the drag is seen by a frame before the next.
drag_scroll_bar() {
    local from="$1" to="$2" step
    point_at "$SCROLL_BAR_X" "$from"
    shot huge-before-drag "$TABLE_BODY"
    press_button
    wait_frames "$SETTLE_FRAMES"
    for step in 1 2 3 4 5; do
        move_pointer "$SCROLL_BAR_X" "$((from + (to - from) * step / 5))"
    done
    wait_for 30 differs_from huge-before-drag "$TABLE_BODY" || fail "the drag did not scroll"
    wait_for 60 still_while_held "$TABLE_BODY" || fail "the table kept changing during the drag"
    release_button
    rest_pointer
}

# Clicks the Name cell of row N and keeps the pointer there until the details show the row: a
# button releases on the frame after the click, and only while the pointer is still on it.
click_row() {
    shot huge-before-click "$DETAILS"
    click_widget "$(rows_in_view | sed -n "$(($1 + 1))p")"
    wait_for 10 differs_from huge-before-click "$DETAILS" || fail "details did not follow the click"
    rest_pointer
}

# Pixels of the region GEOMETRY still in the panel colour (#0F1016).
panel_pixels() {
    shot current "$1"
    convert "$artifacts/current.png" -fill black +opaque '#0F1016' -fill white -opaque '#0F1016' \
        -format '%[fx:round(mean*w*h)]' info:
}
treemap_drawn() {
    shows treemap_area || return 1
    [ "$(panel_pixels "$(widget_geometry treemap_area)")" -lt 1000 ]
}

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
settle
find_result_regions
shot huge-result "$WHOLE"
shot huge-top-rows "$TABLE_BODY"
[ "$(panel_pixels "$TABLE_BODY")" -lt 150000 ] || fail "the table shows no rows"

echo "== [${SECONDS}s] the mouse wheel scrolls the table a long way and the window keeps repainting"
point_widget "row 10"
turn_wheel 5 150
wait_for 10 differs_from huge-top-rows "$TABLE_BODY" || fail "the wheel did not scroll the table"
settle
shot huge-wheel-rows "$TABLE_BODY"
click_row 5
shot huge-scrolled-selected "$WHOLE"

echo "== [${SECONDS}s] dragging the scroll bar reaches the last rows and comes back to the first"
drag_scroll_bar "$((BODY_TOP + 23))" "$((BODY_BOTTOM + 20))"
shot huge-bottom "$WHOLE"
# Back at the top with row 0 selected again, the table must look exactly as it first did.
drag_scroll_bar "$((BODY_BOTTOM - 40))" "$((BODY_TOP - 27))"
click_row 0
wait_for 10 looks_like huge-top-rows "$TABLE_BODY" || fail "the first rows did not come back"

echo "== [${SECONDS}s] Export CSV writes all 200,001 nodes"
export_file="$fixture/tarvok-scan-export.csv"
shot huge-no-message "$WHOLE"
export_csv
# The message comes in the frame that wrote the file, after it was closed.
wait_for 30 shows Message || fail "no message after the export"
wait_for 10 region_differs huge-no-message "$(widget_geometry Message)" ||
    fail "the message is not drawn"
message_area="$(widget_geometry Message)"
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
# The pointer stays on OK until the window has gone (a frame of this tree can take a second, and
# OK acts on release only over it), then leaves whatever the message covered, which would show
# it hovered.
click_widget OK
wait_for 10 hides Message || fail "message window did not close"
rest_pointer
message_gone() { ! region_differs huge-no-message "$message_area"; }
wait_for 10 message_gone || fail "the message stayed drawn"

echo "== [${SECONDS}s] New Scan brings the ready screen back"
new_scan  # the ready screen shows nothing where the pointer stays
wait_for 10 looks_like huge-ready "$WHOLE" || fail "ready screen did not come back"
wait "$export_check" || fail "the export does not describe the fixture: $(cat "$work/export-check.log")"
close_and_expect_success
rm -rf "$fixture"

echo "== [${SECONDS}s] a system of the test's own, named as / is"
# A folder named through a final ".." has no name of its own and is shown as ".", as the root
# of "/" is.
system="$work/system"
mkdir -p "$system/sub"
python3 - "$system" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(60):  # wide: folders of a few hundred files
    top = os.path.join(root, f"usr{d:02d}", "lib")
    os.makedirs(top)
    for f in range(300):
        with open(os.path.join(top, f"lib{f:03d}.so"), "wb") as out:
            out.truncate((d * 300 + f) * 37)
deep = os.path.join(root, "var")
for level in range(120):  # deep: a chain of folders
    deep = os.path.join(deep, f"d{level}")
os.makedirs(deep)
with open(os.path.join(deep, "leaf"), "wb") as out:
    out.truncate(4096)
os.symlink("..", os.path.join(root, "var", "loop"))
os.symlink("/", os.path.join(root, "rootlink"))
os.mkfifo(os.path.join(root, "pipe"))
PY
# A small folder so named first: its location bar is what the system's result must show.
mkdir -p "$work/dot/sub"
head -c 100 /dev/zero >"$work/dot/file"
launch "$work/dot/sub/.."
start_scan
rest_pointer
wait_for 30 treemap_drawn || fail "no treemap after the scan of a small folder"
LOCATION_BAR="$(location_bar)"
shot huge-dot-location "$LOCATION_BAR"
close_and_expect_success

launch "$system/sub/.."
rest_pointer
shot huge-root-ready "$WHOLE"
ready_heading="$(widget_geometry "Ready to scan")"
start_scan
rest_pointer
wait_for 10 region_differs huge-root-ready "$ready_heading" || fail "the scan did not start"
hides Message || fail "a message came instead of the scan"
wait_for 100 looks_like huge-dot-location "$LOCATION_BAR" ||
    fail "no result screen named . after the scan of the system"
wait_for 10 treemap_drawn || fail "no treemap for the system"
shot huge-root-result "$WHOLE"

echo "== [${SECONDS}s] hovering the largest tile of the system shows its tooltip"
shot huge-root-no-tooltip "$WHOLE"
point_widget "tile 0"
wait_for 10 shows tooltip || fail "no tooltip"
wait_for 10 region_differs huge-root-no-tooltip "$(widget_geometry tooltip)" ||
    fail "the tooltip is not drawn"
shot huge-root-tooltip "$WHOLE"
close_and_expect_success
echo "PASS"
