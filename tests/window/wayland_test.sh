#!/usr/bin/env bash
# wayland_test.sh BINARY ARTIFACTS_DIR: the window as a Wayland client of its own, in a headless
# compositor started for the test (sway, drawing with pixman), at output scale 1 and 2: it opens
# at 1000 x 700 points with the compositor's title bar, lays its text out rasterised for the
# output's scale (also when the scale changes under it), and scans from the keyboard to the
# result screen, which is photographed (wayland-scale1.png, wayland-scale2.png). The compositor
# has no input devices, so the program types its keys itself (TARVOK_TYPE_KEYS). Exits 77
# (skipped) where no compositor can start.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

for tool in sway grim swaymsg python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done
unset DISPLAY

fixture="$work/fixture"
mkdir -p "$fixture/docs" "$fixture/photos"
head -c 5000 /dev/zero >"$fixture/photos/b.jpg"
head -c 4000 /dev/zero >"$fixture/docs/report.pdf"

# sway refuses to run as root: as root it runs as nobody, in a runtime folder of that user's.
compositor_pid=""
as_compositor=()
runtime="$work/runtime"
mkdir -m 700 "$runtime"
if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"
    chown nobody "$runtime"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
stop_compositor() {
    [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
    compositor_pid=""
}
trap 'stop_compositor; cleanup' EXIT

# Starts sway on one headless output of 1400 x 1000 points at SCALE, and points WAYLAND_DISPLAY
# and SWAYSOCK at it.
start_compositor() {
    local config="$runtime/config"
    rm -f "$runtime"/wayland-* "$runtime"/sway-ipc.*
    cat >"$config" <<EOF
output HEADLESS-1 resolution $((1400 * $1))x$((1000 * $1)) scale $1
xwayland disable
default_border normal
for_window [title="^tarvok-scan\$"] floating enable
EOF
    chmod 644 "$config"
    "${as_compositor[@]}" env -i HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$config" >"$work/sway.log" 2>&1 &
    compositor_pid=$!
    if ! wait_for 10 compgen -G "$runtime/sway-ipc.*.sock" >/dev/null; then
        tail -n 5 "$work/sway.log" >&2
        skip "no Wayland compositor could be started here (sway, headless)"
    fi
    wait_for 10 compgen -G "$runtime/wayland-*.lock" >/dev/null || skip "sway opened no socket"
    local socket
    socket="$(compgen -G "$runtime/wayland-*.lock" | head -1)"
    socket="$(basename "${socket%.lock}")"
    export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
    SWAYSOCK="$(compgen -G "$runtime/sway-ipc.*.sock" | head -1)"
    export SWAYSOCK
}

# The program's window as sway sees it, in points: "SHELL X Y OUTER_WIDTH OUTER_HEIGHT WIDTH
# HEIGHT TITLE_BAR_HEIGHT", the first four for the whole of it with its title bar and border, the
# next two for the program's own surface.
window_seen() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == "tarvok-scan" and node.get("type") in ("con", "floating_con"):
        r, w, d = node["rect"], node["window_rect"], node["deco_rect"]
        print(node.get("shell"), r["x"], r["y"] - d["height"], r["width"], r["height"] + d["height"],
              w["width"], w["height"], d["height"], file=sys.stderr if "-v" in sys.argv else sys.stdout)
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
sys.exit(1)'
}

displayed_at() { [ "$(probed display 2)" = "$1.000000" ] && [ "$(probed display 3)" = "$2" ]; }

# The output's scale goes from 1 to 2 under the open window: its next frames are laid out for two
# pixels per point, with the text rasterised anew at twice its pixel size.
rescale_under_the_window() {
    echo "== the output's scale changes to 2 under the window"
    swaymsg -q "output HEADLESS-1 scale 2" || fail "sway did not change the output's scale"
    local doubled
    doubled="$(python3 -c "print(f'{2 * $body_pixels:.6f}')")"
    wait_for 10 displayed_at 2 "$doubled" ||
        fail "after the change: $(probed display 2) pixels per point, text at $(probed display 3)"
    wait_until_idle 30 || fail "the window kept drawing after the scale changed"
}

body_pixels=""
# One run at output SCALE: the window, its text scale, a scan from the keyboard, the result.
scan_at_scale() {
    scale="$1"
    echo "== output scale $scale"
    start_compositor "$scale"
    rm -f "$widgets"
    TARVOK_TYPE_KEYS="Tab Tab Tab Enter" "$bin" "$fixture" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 20 window_seen >/dev/null || {
        cat "$work/app.log" >&2
        fail "no window appeared at scale $scale"
    }
    read -r shell x y outer_w outer_h width height title <<<"$(window_seen)"
    [ "$shell" = xdg_shell ] || fail "the window is a $shell window, not a Wayland one"
    [ "$width" -eq 1000 ] && [ "$height" -eq 700 ] ||
        fail "the window is ${width}x${height} points at scale $scale"
    [ "$title" -gt 0 ] || fail "the window has no title bar at scale $scale"
    wait_for 30 shows "Export CSV" || fail "no result from the keyboard at scale $scale"
    wait_until_idle 30 || fail "the window kept drawing at scale $scale"
    # Text is rasterised for the output's pixels: at scale 2 at twice the pixel size of scale 1.
    [ "$(probed display 2)" = "$scale.000000" ] ||
        fail "$(probed display 2) pixels per point at output scale $scale"
    local pixels
    pixels="$(probed display 3)"
    if [ "$scale" -eq 1 ]; then
        body_pixels="$pixels"
    else
        python3 -c "import sys; sys.exit(abs($pixels - $scale * $body_pixels) > 0.01)" ||
            fail "body text rasterised at $pixels pixels at scale $scale ($body_pixels at 1)"
    fi
    local shot="$artifacts/wayland-scale$scale.png"
    grim -g "$x,$y ${outer_w}x${outer_h}" "$shot" || fail "no screenshot at scale $scale"
    # The whole window at the output's pixels.
    [ "$(identify -format '%wx%h' "$shot")" = "$((outer_w * scale))x$((outer_h * scale))" ] ||
        fail "the screenshot is $(identify -format '%wx%h' "$shot") pixels at scale $scale"
    [ "$scale" -eq 1 ] && rescale_under_the_window
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    stop_compositor
}

scan_at_scale 1
scan_at_scale 2
echo "PASS"
