#!/usr/bin/env bash
# desktop_test.sh BINARY ARTIFACTS_DIR: what a desktop user tries first, through the real window
# under X (its own Xvfb when there is no display). A folder dragged from another program (a GTK
# window of the test's, by the X drag-and-drop protocol a file manager speaks) and dropped on
# the ready screen fills the path field; Start Scan scans it; a right click on a row opens the
# row's menu, and its Copy Path puts the row's full path on the clipboard, read back with xclip.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# Debian's own python3, which python3-gi serves; another one first on the PATH may lack it.
python_gtk=/usr/bin/python3
if ! "$python_gtk" -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null; then
    echo "SKIP: no GTK for Python (python3-gi, gir1.2-gtk-3.0) to drag from"
    exit 77
fi
if ! command -v xclip >/dev/null; then
    echo "SKIP: no xclip to read the clipboard with"
    exit 77
fi

use_display

fixture="$work/fixture"
dropped="$fixture/dropped folder"
mkdir -p "$fixture/start" "$dropped/sub"
head -c 9000 /dev/zero >"$dropped/the largest one.bin"
head -c 300 /dev/zero >"$dropped/sub/small.txt"
head -c 100 /dev/zero >"$fixture/start/elsewhere.txt"

launch "$fixture/start"

# What the clipboard holds now.
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_holds() { [ "$(clipboard)" = "$1" ]; }

echo "== a folder dragged from another program and dropped on the window"
# The source sits beside the window on the screen, clear of it.
"$python_gtk" "$here/drag_source.py" $((win_x + win_w + 40)) $((win_y + 100)) "$dropped" \
    >"$work/drag.log" 2>&1 &
drag_pid=$!
wait_for 20 grep -qx ready "$work/drag.log" || fail "the drag source did not appear"
source_x=$((win_x + win_w + 100)) source_y=$((win_y + 140))
xdotool mousemove "$source_x" "$source_y"
xdotool mousedown 1
# Past the drag threshold within the source, then over to the ready screen, in steps: the source
# follows the pointer by its motion.
for step in 1 2 3 4 5; do
    xdotool mousemove $((source_x - 4 * step)) "$source_y"
done
for step in $(seq 1 20); do
    xdotool mousemove $((source_x - 20 - step * (source_x - 20 - win_x - 500) / 20)) \
        $((source_y + step * (win_y + 400 - source_y) / 20))
done
xdotool mouseup 1
wait_for 20 grep -qx dropped "$work/drag.log" || fail "the window did not take the drop: $(cat "$work/drag.log")"
wait "$drag_pid" || true
wait_settled "the drop"
shot dropped

echo "== Start Scan scans the folder dropped"
start_scan
wait_for 30 shows "Export CSV" || fail "the scan did not finish"
wait_settled "the result"
# The dropped folder holds two entries, the start folder one.
shows "row 1" && hides "row 2" || fail "the scan was not of the folder dropped"
shot result

echo "== right click on a row, Copy Path"
# Row 0 is the largest entry.
shows "row 0" || fail "no row 0 in the table"
# shellcheck disable=SC2046
right_click_at $(widget_centre "row 0")
wait_for 10 shows "Copy Path" || fail "no menu after the right click"
shot menu
click_widget "Copy Path"
wait_for 10 clipboard_holds "$dropped/the largest one.bin" ||
    fail "the clipboard holds '$(clipboard)', not the row's path"
hides "Copy Path" || fail "the menu stayed open after its command"

close_and_expect_success
echo "PASS"
