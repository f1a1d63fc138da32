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

WHOLE="1000x700+0+0"
DETAILS=""  # known once the result is on screen

treemap_drawn() {
    shows treemap_area || return 1
    # shellcheck disable=SC2046
    [ "$(pixel_at $(widget_centre treemap_area) | tr a-f A-F)" != "#0F1016" ]
}
# Whether the tile of entry N has the selection's white border: white pixels on its left edge,
# half way down.
tile_selected() {
    local r
    r="$(widget_rect "tile $1")" || return 1
    set -- $r
    import -window root -crop "6x1+$((win_x + $1 - 1))+$((win_y + ($2 + $4) / 2))" -depth 8 txt:- \
        2>/dev/null | grep -qi '#FFFFFF'
}

echo "== scan"
launch "$data"
rest_pointer
shot ready "$WHOLE"
start_scan
rest_pointer
wait_for 30 treemap_drawn || fail "no treemap after the scan"
wait_until_idle 30 || fail "the result screen kept drawing"
DETAILS="$(widget_geometry details_panel)"
LOCATION_BAR="$(location_bar)"
shot result "$WHOLE"
shot root-location "$LOCATION_BAR"
shot photos-details "$DETAILS"
tile_selected 0 || fail "the first entry's tile is not selected"

echo "== a click on a row selects it in the details and the treemap"
click_widget "row 3"
wait_for 10 differs_from photos-details "$DETAILS" || fail "details did not follow the click"
tile_selected 0 && fail "the first tile still has the selection border"
tile_selected 3 || fail "Zeta.txt's tile has no selection border"
shot row-selected "$WHOLE"

echo "== a double click on a directory enters it"
entered() { differs_from root-location "$LOCATION_BAR"; }
for _ in 1 2 3 4 5; do
    double_click_widget "row 0"
    wait_for 2 entered && break
done
entered || fail "location did not change"
rest_pointer
wait_until_idle 30 || fail "the entered directory kept drawing"
shot entered "$WHOLE"

echo "== hovering a tile shows its tooltip"
point_widget "tile 0"
wait_for 10 shows tooltip || fail "no tooltip"
wait_until_idle 30 || fail "the tooltip kept drawing"
region_differs entered "$(widget_geometry tooltip)" || fail "the tooltip is not drawn"
shot tooltip "$WHOLE"
rest_pointer
wait_for 10 hides tooltip || fail "tooltip stayed"
wait_for 10 looks_like entered "$WHOLE" || fail "tooltip left something behind"

echo "== Go Up returns to the root with its first entry selected"
click_widget "Go Up"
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
wait_for 10 shows OK || fail "no message after the export"
shot exported "$WHOLE"
click_widget OK
rest_pointer
wait_for 10 looks_like result "$WHOLE" || fail "message window did not close"

echo "== New Scan brings the ready screen back"
new_scan
rest_pointer
wait_for 10 looks_like ready "$WHOLE" || fail "ready screen did not come back"
close_and_expect_success
echo "PASS"
