#!/usr/bin/env bash
# app_test.sh BINARY ARTIFACTS_DIR [SHIPPED_BINARY]: drives the real window under X (its own
# Xvfb when there is no display): a scan and its export, Browse with a typed folder and with
# Cancel, closing the window (also during a scan), and the error exit without a display, which
# is checked on the shipped program too when it is given. Screenshots go to ARTIFACTS_DIR.
set -euo pipefail
bin="$1"
artifacts="$2"
shipped="${3:-$1}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

echo "== no display: error line and status 1"
for program in "$bin" "$shipped"; do
    set +e
    err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null)"
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || fail "exit status without a display was $rc"
    [[ "$err" == "Error: "* ]] || fail "unexpected error output: $err"
done

use_display

fixture="$work/fixture"
mkdir -p "$fixture/data/sub" "$fixture/other"
head -c 1200 /dev/zero >"$fixture/data/alpha.txt"
head -c 300 /dev/zero >"$fixture/data/beta.bin"
head -c 70 /dev/zero >"$fixture/other/gamma.txt"
export_file="$fixture/tarvok-scan-export.csv"

# The chooser runs on the window's thread: the window draws nothing more until it closes.
browse() { at_widget send_click_at "Browse"; }

# Clicks Export CSV once the scan has finished and waits for the file.
export_after_scan() {
    rm -f "$export_file"
    wait_for 30 shows "Export CSV" || fail "the scan did not finish"
    export_csv
    wait_for 20 test -s "$export_file" || fail "no export file after the scan"
}

# The chooser has no title of its own: GTK names it after the executable.
dialog_window() {
    xdotool search --onlyvisible --name '^tarvok-scan' 2>/dev/null | grep -v "^$main_window\$" | head -1
}
dialog_open() { [ -n "$(dialog_window)" ]; }
dialog_closed() { ! dialog_open; }

# The chooser is no window of ours and writes no record: what shows it ready for keys is its
# picture, drawn and no longer changing (its folder listed), and the picture changing again
# shows that it took a key. Each look is a whole-window shot of the chooser.
dialog_look() { import -window "$(dialog_window)" "$work/dialog-$1.png" 2>/dev/null; }
dialog_changed_from() {
    dialog_look now || return 1
    [ "$(compare -metric AE "$work/dialog-$1.png" "$work/dialog-now.png" null: 2>&1 |
        cut -d' ' -f1)" != "0" ]
}
dialog_still() {
    if dialog_changed_from last; then
        mv "$work/dialog-now.png" "$work/dialog-last.png"
        return 1
    fi
}

open_picker() {
    browse
    wait_for 20 dialog_open || fail "folder chooser did not open"
    xdotool windowfocus --sync "$(dialog_window)"
    dialog_look last || fail "the folder chooser cannot be looked at"
    wait_for 30 dialog_still || fail "the folder chooser kept changing"
}

# On a loaded machine the chooser may map before it takes keys: Escape again, focused, until it
# has gone (a stray Escape reaches the main window, where it does nothing).
cancel_picker() {
    for _ in $(seq 10); do
        local dialog
        dialog="$(dialog_window)"
        [ -z "$dialog" ] && return 0
        xdotool windowfocus --sync "$dialog" 2>/dev/null || true
        xdotool key Escape
        wait_for 2 dialog_closed && return 0
    done
}

echo "== scan and export"
launch "$fixture/data"
import -window root "$artifacts/ready.png"
start_scan
export_after_scan
import -window root "$artifacts/finished.png"
head -1 "$export_file" | grep -qx 'Path,Name,Type,Size (bytes)' || fail "bad header"
grep -q '^data,data,Directory,1500$' "$export_file" || fail "root row missing"
grep -q '^data/alpha.txt,alpha.txt,File,1200$' "$export_file" || fail "file row missing"

echo "== browse: a typed folder is taken, Cancel keeps it"
new_scan
open_picker
import -window root "$artifacts/chooser.png"
dialog_look before-location
xdotool key ctrl+l
wait_for 10 dialog_changed_from before-location || fail "the chooser did not take Ctrl+L"
xdotool type --delay 15 "$fixture/other"
xdotool key Return
wait_for 20 dialog_closed || fail "chooser did not close on Return"
open_picker
cancel_picker
wait_for 20 dialog_closed || fail "chooser did not close on Escape"
import -window root "$artifacts/after-browse.png"
start_scan
export_after_scan
grep -q '^other,other,Directory,70$' "$export_file" || fail "chosen folder was not scanned"
close_and_expect_success

echo "PASS"
