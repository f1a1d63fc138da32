# Shared by the real-window tests: sourced after setting `bin` and `artifacts`. Starts an Xvfb
# when there is no display, launches the program and aims the pointer at it. Everything the
# test starts is stopped on exit.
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

# An X server of the test's own, with screen geometry $1 (default 1280x800x24). It is kept
# from resetting when its last client leaves, so resources set with xrdb stay. The server picks
# a free display itself and writes its number: tests started at the same moment, by this suite
# or another checkout's, never end up sharing one server and closing each other's windows.
start_xvfb() {
    local screen="${1:-1280x800x24}"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || fail "no X server could be started"
    export DISPLAY=":$(cat "$work/display")"
    wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"
}

use_display() {
    [ -n "${DISPLAY:-}" ] || start_xvfb
    export NO_AT_BRIDGE=1
}

# The colour of one pixel of the window at (X, Y), as #RRGGBB.
pixel_at() {
    import -window root -crop "1x1+$((win_x + $1))+$((win_y + $2))" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}

# The window is mapped before its first frame; clicks that arrive before ImGui has laid out a
# frame find no widget. A panel-coloured pixel in the middle shows that frames are being drawn.
drawn() {
    [ "$(pixel_at 500 400 | tr a-f A-F)" = "#0F1016" ]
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
focus_window() {
    [ "$(xdotool getwindowfocus)" = "$main_window" ] || xdotool windowfocus --sync "$main_window"
}

point_at() {
    focus_window
    xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
    sleep 0.2
}

click_at() {
    point_at "$1" "$2"
    xdotool click 1
    sleep 0.3
}

# The two presses must land in different frames yet within ImGui's 0.3 s: on a loaded machine
# a frame can take longer than the gap, so callers retry until the double click took effect.
double_click_at() {
    point_at "$1" "$2"
    xdotool click --repeat 2 --delay 150 1
    sleep 0.5
}

# Saves the window (or the part WxH+X+Y of it) as ARTIFACTS_DIR/NAME.png.
shot() {
    local geometry="${2:-${win_w}x${win_h}+0+0}"
    local w="${geometry%%x*}" rest="${geometry#*x}"
    local h="${rest%%+*}" x y
    x="$(echo "$rest" | cut -d+ -f2)"
    y="$(echo "$rest" | cut -d+ -f3)"
    import -window root -crop "${w}x${h}+$((win_x + x))+$((win_y + y))" +repage \
        "$artifacts/$1.png"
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

# Widget centres from the layout: the top bar's row is centred about 28 points down; Start
# Scan ends 8 points from the right edge; the bottom bar's buttons sit 28 points above the
# bottom edge.
start_scan() { click_at "$((win_w - 40))" 28; }
export_csv() { click_at 50 "$((win_h - 28))"; }
new_scan() { click_at 160 "$((win_h - 28))"; }

# How many pixels of the window region GEOMETRY (WxH+X+Y) differ from ARTIFACTS_DIR/NAME.png,
# which must have been saved with `shot NAME GEOMETRY`.
pixels_differing() {
    local name="$1" geometry="$2"
    shot current "$geometry"
    compare -metric AE "$artifacts/$name.png" "$artifacts/current.png" null: 2>&1 | cut -d' ' -f1
}
looks_like() { [ "$(pixels_differing "$1" "$2")" = "0" ]; }
differs_from() { [ "$(pixels_differing "$1" "$2")" != "0" ]; }
