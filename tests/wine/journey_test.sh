#!/usr/bin/env bash
# journey_test.sh PROBED_EXE ARTIFACTS_DIR: the Windows program in a real window, under wine
# and an Xvfb of its own: Start Scan on a fixture with names in several scripts, open a
# directory, Go Up, a row's menu (Show in Explorer offered, Copy Path read back from the
# clipboard), Export CSV over an earlier export and compare the file with what the Linux
# program writes for the same tree (tests/window/results_test.sh checks that byte for byte;
# here only the separators may differ), then close the window; then names in Hebrew, Arabic and
# Devanagari, which must be drawn shaped (looks_shaped in tests/window/lib.sh); then close it
# again in the middle of a scan. First, with no display, the error must reach a redirected
# error output, as "Error: ..." with status 1. WINEPREFIX must name a prepared prefix
# (scripts/test-windows.sh makes one). Screenshots go to ARTIFACTS_DIR.
set -euo pipefail
exe="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
bin=""  # the program is started by launch_under_wine (tests/wine/lib.sh)
source "$here/../window/lib.sh"
use_display
export WINEDEBUG=-all

fixture="$work/fixture"
data="$fixture/données"
mkdir -p "$data/写真" "$data/docs" "$data/void"
file_of() { head -c "$2" /dev/zero >"$data/$1"; }
file_of 写真/b.jpg 5000
file_of 写真/ä.jpg 3000
file_of vidéo.mkv 6000
file_of docs/отчёт.pdf 4000
file_of Zeta.txt 1000
file_of "a,b.txt" 1000
file_of .hidden 9999
expected="$work/expected.csv"
cat >"$expected" <<'CSV'
Path,Name,Type,Size (bytes)
données,données,Directory,20000
données/写真,写真,Directory,8000
données/写真/b.jpg,b.jpg,File,5000
données/写真/ä.jpg,ä.jpg,File,3000
données/vidéo.mkv,vidéo.mkv,File,6000
données/docs,docs,Directory,4000
données/docs/отчёт.pdf,отчёт.pdf,File,4000
données/Zeta.txt,Zeta.txt,File,1000
"données/a,b.txt","a,b.txt",File,1000
données/void,void,Directory,0
CSV
export_file="$fixture/tarvok-scan-export.csv"
source "$here/lib.sh"

WHOLE="1000x700+0+0"
treemap_drawn() {
    shows treemap_area || return 1
    # shellcheck disable=SC2046
    [ "$(pixel_at $(widget_centre treemap_area) | tr a-f A-F)" != "#0F1016" ]
}

restart_wine_session

echo "== with no window system the program says why on its error output and fails"
set +e
env -u DISPLAY wine "$exe" "$(winepath -w "$data")" >"$work/no-display.out" 2>"$work/no-display.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "exit status without a display was $rc"
grep -q '^Error: ' "$work/no-display.err" || fail "no error line: $(cat "$work/no-display.err")"

echo "== scan"
launch_under_wine "$exe" "$data"
rest_pointer
shot wine-ready "$WHOLE"
start_scan
rest_pointer
wait_for 60 treemap_drawn || fail "no treemap after the scan"
wait_until_idle 60 || fail "the result screen kept drawing"
LOCATION_BAR="$(location_bar)"
shot wine-result "$WHOLE"
shot wine-root-location "$LOCATION_BAR"

echo "== a double click on a directory enters it"
entered() { differs_from wine-root-location "$LOCATION_BAR"; }
for _ in 1 2 3 4 5; do
    double_click_widget "row 0"
    wait_for 3 entered && break
done
entered || fail "location did not change"
rest_pointer
wait_until_idle 60 || fail "the entered directory kept drawing"
shot wine-entered "$WHOLE"

echo "== Go Up returns to the root"
click_widget "Go Up"
rest_pointer
wait_for 10 looks_like wine-result "$WHOLE" || fail "Go Up did not bring back the root view"

echo "== a row's menu shows in Explorer and copies its path the Windows way"
# shellcheck disable=SC2046
right_click_at $(widget_centre "row 0")
wait_for 10 shows "Copy Path" || fail "no menu after the right click"
shows "Show in Explorer" || fail "the menu has no Show in Explorer"
hides "Show in File Manager" || fail "the menu names the Linux file manager"
shot wine-menu "$WHOLE"
click_widget "Copy Path"
# The largest entry of the root, as the program names it; wine hands the clipboard to X.
copied="$(winepath -w "$data")\\写真"
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$copied" ]; }
wait_for 10 clipboard_holds ||
    fail "the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)', not '$copied'"
hides "Copy Path" || fail "the menu stayed open after its command"
rest_pointer

echo "== Export CSV replaces an earlier export with the whole tree, as on Linux but for the separators"
echo "an earlier export" >"$export_file"
export_csv
wait_for 20 shows OK || fail "no message after the export"
# Written beside it and renamed over it: nothing else is left in the folder.
[ "$(ls -A "$fixture" | tr '\n' ' ')" = "données tarvok-scan-export.csv " ] ||
    fail "the export left other files: $(ls -A "$fixture")"
shot wine-exported "$WHOLE"
grep -q / "$export_file" && fail "the Windows export has a forward slash"
tr '\\' / <"$export_file" | cmp "$expected" - || {
    tr '\\' / <"$export_file" | diff "$expected" - >&2 || true
    fail "export differs from the Linux program's"
}
click_widget OK
rest_pointer

echo "== closing the window ends the program"
close_and_expect_success 5  # closing ends the process at once, whatever its threads do

echo "== names in scripts that are shaped and run right to left are drawn so"
# Largest first, below one Latin name (the row selected); the Devanagari font is in the prefix's
# fonts folder (scripts/test-windows.sh), as Windows keeps its own.
shaped_names=("Readme.txt" "תיקייה חדשה" "مستندات المشروع" "क्षत्रिय")
shaped_fonts=("" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf)
mkdir -p "$work/shaped"
for i in "${!shaped_names[@]}"; do
    truncate -s "$(((${#shaped_names[@]} - i) * 100000))" "$work/shaped/${shaped_names[$i]}"
done
launch_under_wine "$exe" "$work/shaped"
start_scan
rest_pointer
wait_for 60 treemap_drawn || fail "no treemap after the scan of shaped names"
wait_until_idle 60 || fail "the shaped names kept drawing"
shot wine-shaped "$WHOLE"
for row in 1 2 3; do
    looks_shaped "$row" "${shaped_names[$row]}" "${shaped_fonts[$row]}" "wine-row$row" ||
        fail "row $row looks more like its text unshaped than shaped"
done
close_and_expect_success 5

echo "== closing the window during a scan ends the program too"
python3 "$here/../../scripts/make-bench-tree.py" "$work/many" 60000 >/dev/null
launch_under_wine "$exe" "$work/many"
start_scan
wait_for 30 shows "Scanning in progress" || fail "the scan did not start"
shows treemap_area && fail "the scan ended before the window could be closed during it"
shot wine-scanning "$WHOLE"
close_and_expect_success 5
echo "PASS"
