#!/usr/bin/env bash
# results_test.sh BINARY ARTIFACTS_DIR: the result screen in the real window (its own Xvfb when
# there is no display): a scan of a small fixture, selecting a row, entering a directory and
# going back up, a tile's tooltip, the exported CSV byte for byte, and New Scan back to the ready
# screen. Screenshots go to ARTIFACTS_DIR.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

# Sizes are exact, so the export is known to the byte: largest first, equal sizes by name.
fixture="$work/fixture"
data="$fixture/data"
mkdir -p "$data/photos" "$data/docs" "$data/void"
file_of() { head -c "$2" /dev/zero >"$data/$1"; }
file_of photos/b.jpg 5000
file_of photos/a.jpg 3000
file_of video.mkv 6000
file_of docs/report.pdf 4000
file_of Zeta.txt 1000
file_of a,b.txt 1000
file_of empty.log 0
expected="$work/expected.csv"
cat >"$expected" <<'CSV'
Path,Name,Type,Size (bytes)
data,data,Directory,20000
data/photos,photos,Directory,8000
data/photos/b.jpg,b.jpg,File,5000
data/photos/a.jpg,a.jpg,File,3000
data/video.mkv,video.mkv,File,6000
data/docs,docs,Directory,4000
data/docs/report.pdf,report.pdf,File,4000
data/Zeta.txt,Zeta.txt,File,1000
"data/a,b.txt","a,b.txt",File,1000
data/empty.log,empty.log,File,0
data/void,void,Directory,0
CSV
export_file="$fixture/tarvok-scan-export.csv"

# Where the layout puts things: tree rows 20 points apart from the first one at y 187, the
# treemap's area from x 700 to 983 and y 158 to 640 (photos fills its top at the root), the
# location bar's row at y 103 with Go Up after the location text, the message window's OK.
WHOLE="1000x700+0+0"
LOCATION_BAR="680x24+0+91"
DETAILS="260x340+416+150"
TOOLTIP_AREA="270x110+556+316"
row_y() { echo $((187 + 20 * $1)); }
NAME_X=60
AWAY_X=600 AWAY_Y=685  # an empty spot of the bottom bar
rest_pointer() { point_at "$AWAY_X" "$AWAY_Y"; }

treemap_drawn() { [ "$(pixel_at 840 250 | tr a-f A-F)" != "#0F1016" ]; }
# A white pixel on the horizontal line Y between X0 and X1: a selected tile's border.
white_between() {
    import -window root -crop "$(($3 - $2))x1+$((win_x + $2))+$((win_y + $1))" -depth 8 txt:- \
        2>/dev/null | grep -qi '#FFFFFF'
}

echo "== scan"
launch "$data"
rest_pointer
shot ready "$WHOLE"
start_scan
rest_pointer
wait_for 30 treemap_drawn || fail "no treemap after the scan"
sleep 0.3
shot result "$WHOLE"
shot root-location "$LOCATION_BAR"
shot photos-details "$DETAILS"
white_between 250 698 706 || fail "the first entry's tile is not selected"

echo "== a click on a row selects it in the details and the treemap"
click_at "$NAME_X" "$(row_y 3)"
wait_for 10 differs_from photos-details "$DETAILS" || fail "details did not follow the click"
white_between 250 698 706 && fail "the first tile still has the selection border"
white_between 530 880 900 || fail "Zeta.txt's tile has no selection border"
shot row-selected "$WHOLE"

echo "== a double click on a directory enters it"
entered() { differs_from root-location "$LOCATION_BAR"; }
for _ in 1 2 3 4 5; do
    double_click_at "$NAME_X" "$(row_y 0)"
    wait_for 2 entered && break
done
entered || fail "location did not change"
rest_pointer
shot entered "$WHOLE"
shot entered-tooltip-area "$TOOLTIP_AREA"

echo "== hovering a tile shows its tooltip"
point_at 840 300
wait_for 10 differs_from entered-tooltip-area "$TOOLTIP_AREA" || fail "no tooltip"
shot tooltip "$WHOLE"
rest_pointer
wait_for 10 looks_like entered-tooltip-area "$TOOLTIP_AREA" || fail "tooltip stayed"

echo "== Go Up returns to the root with its first entry selected"
click_at 203 103
rest_pointer
wait_for 10 looks_like result "$WHOLE" || fail "Go Up did not bring back the root view"

echo "== Export CSV writes the whole tree"
rm -f "$export_file"
export_csv
wait_for 10 test -s "$export_file" || fail "no export file"
cmp "$expected" "$export_file" || {
    diff "$expected" "$export_file" >&2 || true
    fail "export differs from the expected file"
}
shot exported "$WHOLE"
click_at 80 177  # the message window's OK
rest_pointer
wait_for 10 looks_like result "$WHOLE" || fail "message window did not close"

echo "== New Scan brings the ready screen back"
new_scan
rest_pointer
wait_for 10 looks_like ready "$WHOLE" || fail "ready screen did not come back"
close_and_expect_success
echo "PASS"
