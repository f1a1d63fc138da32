#!/usr/bin/env bash
# scripts_test.sh BINARY ARTIFACTS_DIR: a folder of names in many scripts, scanned in the real
# window at content scale 1 and 2 (Xft.dpi 96 and 192). At 2 the window must be 1000 x 700
# points, so 2000 x 1400 pixels. Screenshots of both go to ARTIFACTS_DIR for a person to look
# at: every name drawn with real glyphs (emoji too), text as crisp at 2 as at 1.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

fixture="$work/scripts"
mkdir -p "$fixture"
size=1
for name in "Привет мир" "Ελληνικά" "שלום" "مرحبا" "สวัสดี" "नमस्ते" "中文文件夹" \
    "日本語のファイル" "한국어 폴더" $'bad\xffname' $'smile \xf0\x9f\x98\x80' $'party \xf0\x9f\x8e\x89'; do
    truncate -s "$((size * 40000))" "$fixture/$name"
    size=$((size + 1))
done
mkdir -p "$fixture/Ünïcödé ordner"
truncate -s 30000 "$fixture/Ünïcödé ordner/файл.txt"
export_file="$work/tarvok-scan-export.csv"

# Runs one scan at SCALE and leaves a screenshot; the export proves the scan finished.
scan_at_scale() {
    scale="$1"
    local dpi=$((96 * $1))
    printf 'Xft.dpi: %s\n' "$dpi" | xrdb -nocpp -load -
    rm -f "$widgets"
    "$bin" "$fixture" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 20 xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear"
    local window
    window="$(xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq $((1000 * scale)) ] && [ "$HEIGHT" -eq $((700 * scale)) ] ||
        fail "window is ${WIDTH}x${HEIGHT} pixels at scale $scale"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT main_window="$window"
    wait_for 20 shows "Start Scan" || fail "nothing laid out at scale $scale"
    # The first frames, with the atlas built for the start folder.
    wait_until_idle 30 || fail "the window kept drawing at scale $scale"
    start_scan
    wait_for 30 shows "Export CSV" || fail "scan at scale $scale did not finish"
    rm -f "$export_file"
    export_csv
    wait_for 20 test -s "$export_file" || fail "no export at scale $scale"
    grep -q 'Привет мир' "$export_file" || fail "export lacks the Cyrillic name"
    # Close the message and hover the largest tile for its tooltip.
    wait_for 10 shows OK || fail "no message after the export"
    click_widget OK
    point_widget "tile 0"
    wait_for 10 shows tooltip || fail "no tooltip at scale $scale"
    wait_until_idle 30 || fail "the tooltip kept drawing at scale $scale"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$artifacts/scripts-scale$scale.png"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

start_xvfb 2200x1500x24  # always its own server: the test sets its resource database
export NO_AT_BRIDGE=1
scan_at_scale 1
scan_at_scale 2
echo "PASS"
