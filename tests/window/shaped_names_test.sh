#!/usr/bin/env bash
# shaped_names_test.sh BINARY ARTIFACTS_DIR: names in scripts that are shaped and run right to
# left, scanned in the real window at content scale 1 and 2 (Xft.dpi 96 and 192). The Name
# cells of a Hebrew, an Arabic and a Devanagari name must look like the same text as HarfBuzz's
# own hb-view draws it, more than like the text drawn glyph by glyph in reading order, as the
# window drew it before (looks_shaped in lib.sh). Screenshots of both scales, and each cell
# beside its references, go to ARTIFACTS_DIR for a person to look at.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
command -v hb-view >/dev/null || { echo "SKIP: no hb-view (libharfbuzz-bin)"; exit 77; }

# Largest first: row N of the table holds NAMES[N]. Row 0 is the one selected.
NAMES=("Readme.txt" "תיקייה חדשה" "مستندات المشروع" "क्षत्रिय"
    $'\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645' "ملف report 2024.txt" "ผู้ใหญ่น้ำ"
    $'e\u0301te\u0301 cafe\u0300' "中文文件夹"
    $'\U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA \U0001F468\u200D\U0001F469\u200D\U0001F467')
# The fonts the window draws rows 1 to 3 with: the embedded text font, the Devanagari one.
FONTS=("" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf)
fixture="$work/shaped"
mkdir -p "$fixture/מסמכים/תמונות"
for i in "${!NAMES[@]}"; do
    truncate -s "$(((${#NAMES[@]} - i) * 100000))" "$fixture/${NAMES[$i]}"
done

check_row() {
    looks_shaped "$1" "${NAMES[$1]}" "${FONTS[$1]}" "row$1-scale$scale" ||
        fail "row $1 at scale $scale looks more like its text unshaped than shaped"
}

scan_at_scale() {
    scale="$1"
    printf 'Xft.dpi: %s\n' "$((96 * scale))" | xrdb -nocpp -load -
    rm -f "$widgets"
    "$bin" "$fixture" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 20 xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear"
    main_window="$(xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    wait_for 20 shows "Start Scan" || fail "nothing laid out at scale $scale"
    wait_until_idle 30 || fail "the window kept drawing at scale $scale"
    start_scan
    wait_for 30 shows "Export CSV" || fail "scan at scale $scale did not finish"
    rest_pointer
    wait_until_idle 30 || fail "the result kept drawing at scale $scale"
    shot "shaped-scale$scale"
    for row in 1 2 3; do check_row "$row"; done
    # Into the Hebrew folder, for the location bar's path.
    double_click_widget "row ${#NAMES[@]}"
    wait_for 10 shows "Go Up" || fail "the Hebrew folder did not open at scale $scale"
    rest_pointer
    wait_until_idle 30 || fail "the folder kept drawing at scale $scale"
    shot "shaped-folder-scale$scale"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

start_xvfb 2200x1500x24  # always its own server: the test sets its resource database
export NO_AT_BRIDGE=1
scan_at_scale 1
scan_at_scale 2
echo "PASS"
