#!/usr/bin/env bash
# columns_test.sh BINARY ARTIFACTS_DIR: the tree view's columns in the real window at the default
# size, at content scale 1 and 2 (Xft.dpi 96 and 192), on a directory of some 70 entries (more
# than the table shows at once) holding the widest size text of every unit: every Size and Type cell
# in view is drawn to its end, at the top of the table and after scrolling to its last row.
# Screenshots go to ARTIFACTS_DIR, named columns-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

data="$work/fixture/lib"
mkdir -p "$data/pkgconfig" "$data/modules"
# Sparse files: their lengths are what is scanned. "1023 B", "1024.00 KB" (a byte short of a
# megabyte) and so on up to terabytes; a file system may refuse the largest lengths.
for size in 1023 1048575 1073741823 1099511627775 2199023255551 1125899906842623; do
    truncate -s "$size" "$data/widest-$size" 2>/dev/null || rm -f "$data/widest-$size"
done
for i in $(seq 1 62); do truncate -s "$((i * i * i * i * 7919))" "$data/lib$i.so"; done
head -c 100 /dev/zero >"$data/pkgconfig/a.pc"
head -c 100 /dev/zero >"$data/modules/m.so"
last_row="row $(($(find "$data" -mindepth 1 -maxdepth 1 | wc -l) - 1))"

# Whether the text of cell LABEL is drawn to its end: the last three points of its width (a
# glyph's right bearing and the width's rounding up to whole points leave a little room) hold
# some of the text's colour, not only the row's background (darker than RGB(30, 30, 30)).
# shellcheck disable=SC2086  # a rectangle is four numbers
drawn_to_its_end() {
    local r
    r="$(widget_rect "$1")" || return 1
    set -- $r
    local end=$((3 * scale))
    import -window root -crop "${end}x$(($4 - $2))+$((win_x + $3 - end))+$((win_y + $2))" -depth 8 \
        txt:- 2>/dev/null |
        awk -F '[(),]' 'NR > 1 && $2 + $3 + $4 > 90 { found = 1 } END { exit !found }'
}

# Every Size and Type cell of the rows in view is drawn whole; prints how many rows it checked.
cells_whole() {
    local rows label n=0
    rows="$(rows_in_view)" || fail "no table"
    [ -n "$rows" ] || fail "no rows in view"
    while read -r label; do
        for what in size type; do
            drawn_to_its_end "$what ${label#row }" || fail "the $what cell of $label is cut"
        done
        n=$((n + 1))
    done <<<"$rows"
    echo "$n"
}

# Starts the program at content SCALE on the fixture, as scripts_test.sh does, and scans it.
scan_at_scale() {
    scale="$1"
    printf 'Xft.dpi: %s\n' "$((96 * scale))" | xrdb -nocpp -load -
    rm -f "$widgets"
    "$bin" "$data" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 20 xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear"
    main_window="$(xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    if [ "$WIDTH" -ne $((1000 * scale)) ] || [ "$HEIGHT" -ne $((700 * scale)) ]; then
        fail "window is ${WIDTH}x${HEIGHT} pixels at scale $scale"
    fi
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    wait_for 20 shows "Start Scan" || fail "nothing laid out at scale $scale"
    wait_until_idle 30 || fail "the window kept drawing"
    start_scan
    rest_pointer
    wait_for 30 shows tree_table || fail "no result after the scan at scale $scale"
    wait_until_idle 30 || fail "the window kept drawing"
}

start_xvfb 2200x1500x24  # always its own server: the test sets its resource database
export NO_AT_BRIDGE=1
for s in 1 2; do
    echo "== scale $s: the top of the table"
    scan_at_scale "$s"
    shot "columns-scale$s-top"
    checked="$(cells_whole)"
    [ "$checked" -ge 20 ] || fail "only $checked rows in view"
    shows "$last_row" && fail "all rows in view: the table does not scroll"

    echo "== scale $s: scrolled to the last row"
    point_widget "row 3"
    turn_wheel 5 40
    rest_pointer
    wait_for 30 shows "$last_row" || fail "the wheel did not bring the last row"
    wait_until_idle 30 || fail "the window kept drawing"
    shot "columns-scale$s-end"
    cells_whole >/dev/null
    close_and_expect_success
done
echo "PASS"
