# Shared by the tests of the Windows program's real window under wine: sourced after
# tests/window/lib.sh and use_display. The program is started by launch_under_wine, not by
# lib.sh's launch; WINEPREFIX must name a prepared prefix (scripts/test-windows.sh makes one).

# The widget record is written by the Windows program, which names files the Windows way.
TARVOK_WIDGET_FILE="$(winepath -w "$widgets")"
export TARVOK_WIDGET_FILE

# Wine's desktop process keeps the X display it was started with, and every window is made
# through it: the prefix's wine session is restarted on this test's own server.
restart_wine_session() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wine cmd /c exit >/dev/null 2>&1 || true
}

# Starts EXE on FOLDER; the window is found by its title: this X server runs nothing else.
launch_under_wine() {
    local exe="$1" folder="$2"
    rm -f "$widgets"
    wine "$exe" "$(winepath -w "$folder")" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 60 xdotool search --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear: $(cat "$work/app.log")"
    main_window="$(xdotool search --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    # Without a window manager wine draws the frame and title bar itself, inside the X window:
    # the program's 1000 x 700 client area sits within an equal border, below the title.
    local border=$(((WIDTH - 1000) / 2))
    win_x=$((X + border)) win_y=$((Y + HEIGHT - 700 - border)) win_w=1000 win_h=700
    [ "$border" -ge 0 ] && [ "$HEIGHT" -ge 700 ] || fail "window is ${WIDTH}x${HEIGHT}"
    wait_for 60 drawn || fail "window was never drawn"
}
