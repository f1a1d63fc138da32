#!/usr/bin/env bash
# app_test.sh BINARY ARTIFACTS_DIR: drives the real window under X (its own Xvfb when there is
# no display): a scan and its export, Browse with a typed folder and with Cancel, closing the
# window (also during a scan), and the error exit without a display. Screenshots go to
# ARTIFACTS_DIR.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$artifacts/failure.png" 2>/dev/null || true
    exit 1
}

# Polls COMMAND every 0.2 s for up to SECONDS.
wait_for() {
    local seconds="$1"; shift
    local tries=$((seconds * 5))
    for _ in $(seq "$tries"); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}

echo "== no display: error line and status 1"
set +e
err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" 2>&1 >/dev/null)"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "exit status without a display was $rc"
[[ "$err" == "Error: "* ]] || fail "unexpected error output: $err"

start_xvfb() {
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        if wait_for 10 xdpyinfo -display ":$n" >/dev/null 2>&1; then
            export DISPLAY=":$n"
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    fail "no X server could be started"
}
[ -n "${DISPLAY:-}" ] || start_xvfb
export NO_AT_BRIDGE=1

fixture="$work/fixture"
mkdir -p "$fixture/data/sub" "$fixture/other"
head -c 1200 /dev/zero >"$fixture/data/alpha.txt"
head -c 300 /dev/zero >"$fixture/data/beta.bin"
head -c 70 /dev/zero >"$fixture/other/gamma.txt"
export_file="$fixture/tarvok-scan-export.csv"

# The window is mapped before its first frame; clicks that arrive before ImGui has laid out a
# frame find no widget. A panel-coloured pixel in the middle shows that frames are being drawn.
drawn() {
    import -window root -crop "1x1+$((win_x + 500))+$((win_y + 400))" -depth 8 txt:- 2>/dev/null |
        grep -qi '#0F1016'
}

# Launches the program on FOLDER and sets app_pid, main_window and its geometry.
launch() {
    "$bin" "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 20 xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear"
    main_window="$(xdotool search --pid "$app_pid" --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    [ "$win_w" -eq 1000 ] && [ "$win_h" -eq 700 ] || fail "window is ${win_w}x${win_h}"
    wait_for 30 drawn || fail "window was never drawn"
    xprop -id "$main_window" WM_NORMAL_HINTS | grep -q 'minimum size: 400 by 300' ||
        fail "no 400 x 300 minimum size"
}

# There is no window manager to give the window focus on a click, so the test gives it.
click_at() {
    [ "$(xdotool getwindowfocus)" = "$main_window" ] || xdotool windowfocus --sync "$main_window"
    xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

# Widget centres from the layout: the top bar's row is centred about 28 points down; Start
# Scan ends 8 points from the right edge; Browse follows the fixed-width heading, path label
# and 280-point field; the bottom bar's buttons sit 28 points above the bottom edge.
start_scan() { click_at "$((win_w - 40))" 28; }
browse() { click_at 546 28; }
export_csv() { click_at 50 "$((win_h - 28))"; }
new_scan() { click_at 160 "$((win_h - 28))"; }

# Clicks Export CSV until the scan has finished and the file appears.
export_after_scan() {
    rm -f "$export_file"
    for _ in $(seq 60); do
        export_csv
        [ -s "$export_file" ] && return 0
        sleep 0.2
    done
    fail "no export file after the scan"
}

dialog_window() {
    xdotool search --onlyvisible --name '^tarvok-scan$' 2>/dev/null | grep -v "^$main_window\$" | head -1
}
dialog_open() { [ -n "$(dialog_window)" ]; }
dialog_closed() { ! dialog_open; }

open_picker() {
    browse
    wait_for 20 dialog_open || fail "folder chooser did not open"
    xdotool windowfocus --sync "$(dialog_window)"
    sleep 0.5
}

close_and_expect_success() {
    python3 "$here/close_window.py" "$main_window"
    wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "program did not exit on close"
    set +e
    wait "$app_pid"
    local rc=$?
    set -e
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit status after close was $rc"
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
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 15 "$fixture/other"
xdotool key Return
wait_for 20 dialog_closed || fail "chooser did not close on Return"
open_picker
xdotool key Escape
wait_for 20 dialog_closed || fail "chooser did not close on Escape"
import -window root "$artifacts/after-browse.png"
start_scan
export_after_scan
grep -q '^other,other,Directory,70$' "$export_file" || fail "chosen folder was not scanned"
close_and_expect_success

echo "== close during a scan"
launch /usr
start_scan
close_and_expect_success
echo "PASS"
