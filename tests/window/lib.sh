# Shared by the real-window tests: sourced after setting `bin` and `artifacts`. Starts an Xvfb
# when there is no display, launches the program and aims the pointer at it. Everything the
# test starts is stopped on exit.
#
# `bin` is the program's test build, which writes the number of the latest frame, the input its
# frames have seen and where its widgets were laid out to $TARVOK_WIDGET_FILE: "frame" and the
# number; "input", "pointer", "buttons", "keys" and "wheel" (see tests/window/probed_main.cpp);
# then a line per widget or region, its label and then left, top, right and bottom in points,
# tab-separated. Tests find what to click and what to look at there, by label: a button by its
# words ("Start Scan", without its icon), "row N" for the Name cell of row N of the table, "tile
# N" for the treemap tile of entry N, the panels by their ids.
#
# Tests wait for states, never for a time: every action here returns once the window's frames
# have seen it and the frames the window always draws after input have passed; a test then
# waits for what the action must bring (a widget, a picture, a file), each wait bounded.
mkdir -p "$artifacts"
window_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"  # this file's folder
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
widgets="$work/widgets"
scale=1  # pixels per point
export TARVOK_WIDGET_FILE="$widgets"

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a time limit, a bus that went away), the test still stops what it started.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Ends the test as skipped (77, as opposed to failed): it cannot run here, for the reason given.
skip() { echo "SKIP: $*"; exit 77; }

# Skips unless PROGRAM, a file system of the tests' own (named WHAT), was built and FUSE can be
# used here.
need_fuse() {
    [ -x "$1" ] || skip "$2 was not built (no libfuse3-dev)"
    [ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be used here"
}

fail() {
    echo "FAIL: $*" >&2
    import -window root "$artifacts/failure.png" 2>/dev/null || true
    exit 1
}

# Runs COMMAND up to TRIES times, INTERVAL seconds apart, until it succeeds.
poll() {
    local interval="$1" tries="$2"; shift 2
    for _ in $(seq "$tries"); do
        if "$@"; then return 0; fi
        sleep "$interval"
    done
    return 1
}

# Polls COMMAND every 0.2 s for up to SECONDS.
wait_for() { poll 0.2 $(($1 * 5)) "${@:2}"; }

# Polls COMMAND every 0.01 s for up to SECONDS: for input that the next step must follow within
# the toolkit's double-click time.
wait_closely_for() { poll 0.01 $(($1 * 100)) "${@:2}"; }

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

# The rectangle of the widget LABEL in the latest frame, as "left top right bottom" in whole
# pixels of the window; fails when the frame has no such widget. A button's label may be given
# without its icon.
widget_rect() {
    [ -s "$widgets" ] || return 1
    awk -F '\t' -v want="$1" -v scale="$scale" '
        function px(v) { return int(v * scale + 0.5) }
        {
            n = length($1); w = length(want)
            if ($1 == want || (n > w && substr($1, n - w) == " " want)) {
                print px($2), px($3), px($4), px($5); found = 1; exit
            }
        }
        END { exit !found }' "$widgets"
}
shows() { widget_rect "$1" >/dev/null; }

# Field N (default 2) of the line NAME of the latest frame's record.
probed() { awk -F '\t' -v name="$1" -v n="${2:-2}" '$1 == name { print $n; exit }' "$widgets" 2>/dev/null; }

# The number of the latest frame drawn.
frame_number() { probed frame; }

# The window draws at least this many frames after every frame whose input changed
# (shell/frame_pacer.hpp: three after an event; a key tap goes up a frame after its event): the
# toolkit acts on input in the frame that sees it and the next frame draws what it brought.
SETTLE_FRAMES=2

# Whether SETTLE_FRAMES frames have been drawn since the last frame that saw input.
settled() {
    local frame input
    frame="$(frame_number)" input="$(probed input)"
    [ -n "$frame" ] && [ -n "$input" ] && [ "$frame" -ge $((input + SETTLE_FRAMES)) ]
}
wait_settled() { wait_for 60 settled || fail "the window drew no frames after ${1:-input}"; }

# Whether frame FRAME or a later one has been drawn.
drawn_since() { local now; now="$(frame_number)"; [ -n "$now" ] && [ "$now" -ge "$1" ]; }
# Waits for N frames after the latest one; only while the window is known to go on drawing
# (a button held, a scan running), since an idle window draws none.
wait_frames() {
    local until=$(($(frame_number) + $1))
    wait_for 60 drawn_since "$until" || fail "the window did not draw $1 frames"
}

# Waits up to SECONDS for the window to stop drawing: settled after its last input, and no
# frame drawn for a second or for twice the longest time a frame took meanwhile, whichever is
# longer, since a loaded machine or a software renderer can take seconds over one frame. A window
# that draws nothing shows no sign of it but the absence of frames, so this is the one wait that
# watches for a quiet spell; it counts polls of a fifth of a second.
wait_until_idle() {
    local last="" now quiet=0 longest=0
    for _ in $(seq $(($1 * 5))); do
        now="$(frame_number)"
        if [ -n "$now" ] && [ "$now" = "$last" ] && settled; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 5 ] && [ "$quiet" -ge $((2 * longest)) ] && return 0
        else
            [ -n "$last" ] && [ "$quiet" -ge "$longest" ] && longest=$((quiet + 1))
            quiet=0
        fi
        last="$now"
        sleep 0.2
    done
    return 1
}
hides() { ! shows "$1"; }

# The centre of LABEL as "X Y".
widget_centre() {
    local r
    r="$(widget_rect "$1")" || fail "no widget '$1' on screen"
    set -- $r
    echo "$((($1 + $3) / 2)) $((($2 + $4) / 2))"
}

# LABEL's rectangle as a geometry WxH+X+Y for `shot`, grown by GROW pixels on every side.
widget_geometry() {
    local r grow="${2:-0}"
    r="$(widget_rect "$1")" || fail "no widget '$1' on screen"
    set -- $r
    local x=$(($1 - grow)) y=$(($2 - grow))
    [ "$x" -ge 0 ] || x=0
    [ "$y" -ge 0 ] || y=0
    echo "$(($3 + grow - x))x$(($4 + grow - y))+$x+$y"
}

# ACTION (click_at, point_at, double_click_at) at the centre of LABEL.
at_widget() {
    shows "$2" || fail "no widget '$2' on screen"
    # shellcheck disable=SC2046
    "$1" $(widget_centre "$2")
}
click_widget() { at_widget click_at "$1"; }
point_widget() { at_widget point_at "$1"; }
double_click_widget() { at_widget double_click_at "$1"; }

# The labels of the table rows fully in view, top to bottom.
rows_in_view() {
    local table
    table="$(widget_rect tree_table)" || return 1
    set -- $table
    # Below the 20-point header row and above the table's bottom edge.
    awk -F '\t' -v top="$2" -v bottom="$4" -v scale="$scale" '
        $1 ~ /^row [0-9]+$/ && $3 * scale >= top + 20 * scale && $5 * scale <= bottom {
            print $3 "\t" $1
        }' "$widgets" | sort -n | cut -f2
}

# The pointer's resting place: the window's bottom right corner, where no screen has a widget.
rest_pointer() { point_at "$((win_w - 3))" "$((win_h - 3))"; }

# The window is mapped before its first frame; clicks that arrive before ImGui has laid out a
# frame find no widget. Start Scan on record and a panel-coloured pixel in the middle show that
# frames are being laid out and drawn.
drawn() {
    shows "Start Scan" && [ "$(pixel_at 500 400 | tr a-f A-F)" = "#0F1016" ]
}

# Launches the program on FOLDER and sets app_pid, main_window and its geometry.
launch() {
    rm -f "$widgets"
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

# Whether a frame saw the pointer at (X, Y) in pixels of the window. The toolkit rounds the
# pointer down to whole points.
pointer_seen() {
    local x y
    x="$(probed pointer 2)" y="$(probed pointer 3)"
    [ -n "$x" ] && [ "$x" != - ] || return 1
    awk -v x="$x" -v y="$y" -v want_x="$1" -v want_y="$2" -v scale="$scale" \
        'BEGIN { exit !(int(want_x / scale) == int(x) && int(want_y / scale) == int(y)) }'
}
# Whether a frame saw exactly the mouse buttons MASK held (1 the left one).
buttons_seen() { [ "$(probed buttons)" = "$1" ]; }

# Whether the program writes a record. A program without one (the shipped build, which the
# installer test drives) shows what its frames saw only in its picture: click_button_by_picture.
recording() { [ -s "$widgets" ]; }
settle() {
    if recording; then wait_settled "$1"; fi
}

# A click on the button at (X, Y) of a program that writes no record. The button's face changes
# as the pointer comes over it and again while it is held, so each step waits for that change
# before the next. Fails when a change never comes (the window did not have the pointer yet).
click_button_by_picture() {
    local box="9x9+$(($1 - 4))+$(($2 - 4))"
    focus_window
    shot button-before "$box"
    xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
    wait_for 5 differs_from button-before "$box" || return 1
    shot button-hovered "$box"
    xdotool mousedown 1
    if ! wait_for 5 differs_from button-hovered "$box"; then
        xdotool mouseup 1
        return 1
    fi
    xdotool mouseup 1
}

# Waits until a frame has seen what CHECK... tests, or fails saying that it never saw WHAT.
await_seen() {
    local what="$1"; shift
    recording || return 0
    wait_closely_for 60 "$@" || fail "the window never saw $what (frame $(frame_number): pointer \
$(probed pointer 2),$(probed pointer 3), buttons $(probed buttons))"
}

# Moves the pointer to (X, Y) and waits until a frame has seen it there.
move_pointer() {
    xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
    await_seen "the pointer at $1,$2" pointer_seen "$1" "$2"
}

point_at() {
    focus_window
    move_pointer "$1" "$2"
    settle "the pointer moved to $1,$2"
}

# Presses the left button and waits until a frame has seen it held; releases it and waits until
# a frame has seen it up. Each in a frame of its own, as a person's click is.
press_button() {
    xdotool mousedown 1
    await_seen "the button pressed" buttons_seen 1
}
release_button() {
    xdotool mouseup 1
    await_seen "the button released" buttons_seen 0
}

# A click at (X, Y) after which the window's thread may be busy elsewhere, as in a folder chooser
# it runs: returns once the press has been seen and the release sent.
send_click_at() {
    point_at "$1" "$2"
    press_button
    xdotool mouseup 1
}

click_at() {
    point_at "$1" "$2"
    press_button
    release_button
    settle "a click at $1,$2"
}

# Presses the right button at (X, Y) and releases it, each seen by a frame (the right button is
# the toolkit's second: bit 2).
right_click_at() {
    point_at "$1" "$2"
    xdotool mousedown 3
    await_seen "the right button pressed" buttons_seen 2
    xdotool mouseup 3
    await_seen "the right button released" buttons_seen 0
    settle "a right click at $1,$2"
}

# The two presses land in different frames, as they must; they must also come within ImGui's
# 0.3 s, which a loaded machine's frames may exceed, so callers retry until it took effect.
double_click_at() {
    point_at "$1" "$2"
    press_button
    release_button
    press_button
    release_button
    settle "a double click at $1,$2"
}

# Turns the wheel COUNT notches (button 4 away from the user, 5 towards) over the window and
# waits until its frames have seen every notch.
turn_wheel() {
    local button="$1" count="$2" before
    before="$(probed wheel)"
    xdotool click --repeat "$count" --delay 10 "$button"
    wheel_seen() { [ "$(probed wheel)" -ge $((before + count)) ]; }
    wait_closely_for 60 wheel_seen ||
        fail "the window saw $(($(probed wheel) - before)) of $count notches"
    wait_settled "the wheel"
}

# Types KEYS... into the window, each pressed and released at once, as on-screen keyboards and
# programs that type for the user send them; each key waits until a frame has seen it.
press_keys() {
    local key before
    focus_window
    for key in "$@"; do
        before="$(probed keys)"
        key_seen() { [ "$(probed keys)" -gt "$before" ]; }
        xdotool key --delay 0 "$key"
        if ! wait_closely_for 10 key_seen; then
            # On a loaded machine Xvfb has lost a key sent to the focused window now and then:
            # one more, to the window focused again; a key seen twice fails the checks after.
            focus_window
            xdotool key --delay 0 "$key"
            wait_closely_for 60 key_seen || fail "the window never saw the key $key"
        fi
    done
    wait_settled "the keys $*"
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

# Closes the window and expects the program to exit with 0 within SECONDS (default 15).
close_and_expect_success() {
    python3 "$window_tests/close_window.py" "$main_window"
    wait_for "${1:-15}" bash -c "! kill -0 $app_pid 2>/dev/null" || fail "program did not exit on close"
    set +e
    wait "$app_pid"
    local rc=$?
    set -e
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit status after close was $rc"
}

# Closes the window while a call of the program is held by storage that does not answer. The
# window and the main thread must go at once; a call the storage has taken holds its thread in
# the kernel until the storage answers (FUSE waits such a call out even for a process that ends),
# so the process itself is gone only after the command RELEASE lets the storage answer or go,
# and then with exit status 0.
close_while_storage_hangs() {
    local release="$1"
    python3 "$window_tests/close_window.py" "$main_window"
    window_gone() { ! xdotool search --pid "$app_pid" --name '^tarvok-scan$' >/dev/null 2>&1; }
    main_thread_ended() {
        [ "$(awk '$1 == "State:" { print $2 }' "/proc/$app_pid/status" 2>/dev/null)" = Z ] ||
            ! kill -0 "$app_pid" 2>/dev/null
    }
    wait_for 15 window_gone || fail "the window stayed after it was closed"
    wait_for 15 main_thread_ended || fail "the program did not end on close"
    "$release"
    wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program outlived the hang"
    set +e
    wait "$app_pid"
    local rc=$?
    set -e
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit status after close was $rc"
}

start_scan() { click_widget "Start Scan"; }
export_csv() { click_widget "Export CSV"; }
new_scan() { click_widget "New Scan"; }

# How many pixels of the window region GEOMETRY (WxH+X+Y) differ from ARTIFACTS_DIR/NAME.png,
# which must have been saved with `shot NAME GEOMETRY`.
pixels_differing() {
    local name="$1" geometry="$2"
    shot current "$geometry"
    compare -metric AE "$artifacts/$name.png" "$artifacts/current.png" null: 2>&1 | cut -d' ' -f1
}
looks_like() { [ "$(pixels_differing "$1" "$2")" = "0" ]; }
differs_from() { [ "$(pixels_differing "$1" "$2")" != "0" ]; }

# Whether the part GEOMETRY of the whole-window shot ARTIFACTS_DIR/NAME.png differs from the
# window now: for a region that is only known once something has appeared there.
region_differs() {
    local name="$1" geometry="$2"
    convert "$artifacts/$name.png" -crop "$geometry" +repage "$artifacts/region-before.png"
    shot region-now "$geometry"
    [ "$(compare -metric AE "$artifacts/region-before.png" "$artifacts/region-now.png" null: 2>&1 |
        cut -d' ' -f1)" != "0" ]
}

# The location bar's row across the window: the location text, and Go Up once there is a parent.
location_bar() {
    local r
    r="$(widget_rect location)" || fail "no location bar"
    set -- $r
    echo "${win_w}x$(($4 - $2 + 8))+0+$(($2 - 4))"
}

# Whether the Name cell of table row ROW shows TEXT as the font file FONT shapes it: the cell
# and HarfBuzz's own hb-view drawing of the text (libharfbuzz-bin), shaped and glyph by glyph in
# reading order left to right, are each made black and white, cut to their ink, brought to one
# small size and blurred, so that what is compared is the shape of the words; the cell must be
# clearly more like the shaped text (normalised cross-correlation). The pictures go to the
# artifacts as NAME-*.png.
looks_shaped() {
    local row="$1" text="$2" font="$3" name="$4" left top right bottom
    read -r left top right bottom <<<"$(widget_rect "row $row")" || fail "no row $row"
    left=$((left + 24 * scale))  # past the icon and its space
    shot "$name" "$((right - left))x$((bottom - top))+$left+$top"
    local cell="$artifacts/$name" options=(--font-file="$font" --font-size=48
        --foreground=FFFFFF --background=000000)
    hb-view "${options[@]}" --output-file="$cell-shaped.png" --text="$text"
    hb-view "${options[@]}" --direction=ltr --script=Latn --output-file="$cell-unshaped.png" \
        --text="$text"
    local picture
    for picture in "$cell" "$cell-shaped" "$cell-unshaped"; do
        convert "$picture.png" -colorspace Gray -threshold 30% -trim +repage -resize '120x16!' \
            -blur 0x1 "$picture-n.png"
    done
    # compare exits 1 for pictures that differ at all
    local shaped unshaped
    shaped="$({ compare -metric NCC "$cell-n.png" "$cell-shaped-n.png" null: 2>&1 || true; } |
        awk '{ print $1 }')"
    unshaped="$({ compare -metric NCC "$cell-n.png" "$cell-unshaped-n.png" null: 2>&1 || true; } |
        awk '{ print $1 }')"
    echo "$name: like the text shaped $shaped, like it glyph by glyph $unshaped"
    awk -v a="$shaped" -v b="$unshaped" 'BEGIN { exit !(a > b + 0.1) }'
}
