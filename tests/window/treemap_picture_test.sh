#!/usr/bin/env bash
# treemap_picture_test.sh BINARY ARTIFACTS_DIR: the treemap the window keeps as a picture looks
# exactly like the treemap drawn tile by tile, whatever covers the window meanwhile. The same
# folder is scanned in the real window (its own Xvfb when there is no display): with the picture
# painted in a framebuffer object, as the program does, and with no picture at all, drawing the
# tiles every frame, as it falls back to. The treemap must be the same pixel for pixel, before
# and after a click moves the selection, but for a step of rounding (see `same`). Then once more
# with another window over part of the treemap while its picture is painted: once that window
# goes, the picture must be exactly the one painted uncovered. Screenshots go to ARTIFACTS_DIR,
# named picture-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

# Sizes over five orders of magnitude: tiles large enough for labels, and a crowd thinner than a
# pixel in the last corner.
fixture="$work/mixed"
python3 - "$fixture" <<'PY'
import os, sys
folder = sys.argv[1]
os.makedirs(os.path.join(folder, "sub"))
for i in range(1500):
    name = f"file_{i:04d}" + ("_with_a_rather_longer_name" if i % 7 == 0 else "") + ".bin"
    with open(os.path.join(folder, name), "wb") as f:
        f.truncate(int(10 ** (7 - 5 * i / 1500)) + i)
with open(os.path.join(folder, "sub", "inner.bin"), "wb") as f:
    f.truncate(4_000_000)
PY

# The treemap's area, found on the first result; a point near its top left corner, in a tile
# other than the first entry's, which is selected already (the tiles of this folder are too
# small for names, so the record lists none); a part of the area, over the crowd in its last
# corner, that another window covers. The same folder puts the treemap in the same place every
# time, which the covered runs rely on: the cover goes up before their scan.
TREEMAP="" TILE_X="" TILE_Y="" COVER_X="" COVER_Y=""
COVER_W=180 COVER_H=200
find_treemap() {
    [ -z "$TREEMAP" ] || return 0
    TREEMAP="$(widget_geometry treemap_area)"
    local r
    r="$(widget_rect treemap_area)"
    set -- $r
    TILE_X=$(($1 + 60)) TILE_Y=$(($2 + 46))
    COVER_X=$(($3 - COVER_W - 13)) COVER_Y=$(($4 - COVER_H - 20))
}
treemap_drawn() {
    shows treemap_area || return 1
    # shellcheck disable=SC2046
    [ "$(pixel_at $(widget_centre treemap_area) | tr a-f A-F)" != "#0F1016" ]
}
# The treemap's picture is painted over several frames; once the window stops drawing, it is
# whole.
settle() { wait_until_idle 30 || fail "the treemap kept changing ($1)"; }

# Scans the fixture, leaves the treemap as first shown and after a click on a tile as NAME-*.
run() {
    local name="$1"
    launch "$fixture"
    rest_pointer
    start_scan
    rest_pointer
    wait_for 60 treemap_drawn || fail "no treemap ($name)"
    settle "$name"
    find_treemap
    shot "picture-$name-first" "$TREEMAP"
    click_at "$TILE_X" "$TILE_Y"
    rest_pointer
    wait_for 10 differs_from "picture-$name-first" "$TREEMAP" || fail "the click changed nothing"
    settle "$name"
    shot "picture-$name-clicked" "$TREEMAP"
    close_and_expect_success
    cp "$work/app.log" "$artifacts/picture-$name.log"
}

# The same, first view only, with a window over part of the treemap from before the scan until
# the picture is painted and the window has stopped drawing.
run_covered() {
    local name="$1" cover_pid
    [ -n "$TREEMAP" ] || fail "the covered runs need the treemap's place from an earlier one"
    launch "$fixture"
    rest_pointer
    xmessage -geometry "${COVER_W}x${COVER_H}+$((win_x + COVER_X))+$((win_y + COVER_Y))" \
        -bg '#FF00FF' -title picture-cover " " >/dev/null 2>&1 &
    cover_pid=$!
    covered() { [ "$(pixel_at $((COVER_X + 100)) $((COVER_Y + 60)) | tr a-f A-F)" = "#FF00FF" ]; }
    wait_for 10 covered || { kill "$cover_pid"; fail "the covering window did not appear"; }
    start_scan
    rest_pointer
    wait_for 60 treemap_drawn || fail "no treemap ($name)"
    wait_until_idle 30 || fail "the window kept drawing ($name)"
    shot "picture-$name-under-cover" "$TREEMAP"
    # The window, idle under the cover, draws again once the cover's going exposes it.
    local before
    before="$(frame_number)"
    kill "$cover_pid"
    wait "$cover_pid" 2>/dev/null || true
    wait_for 30 drawn_since $((before + 1)) || fail "the window did not redraw what was covered"
    settle "$name"
    shot "picture-$name-first" "$TREEMAP"
    close_and_expect_success
    cp "$work/app.log" "$artifacts/picture-$name.log"
}

echo "== [${SECONDS}s] painted in a framebuffer object"
run kept
echo "== [${SECONDS}s] no picture: every tile drawn every frame"
TARVOK_TREEMAP_PICTURE=direct run direct
echo "== [${SECONDS}s] painted with another window over part of it"
run_covered covered

# same A B [FUZZ]: no pixel of A and B differs by more than FUZZ (none: not at all). Drawn on the
# window and drawn into the picture's texture, the same edge of a tile is blended by the renderer
# into buffers of two formats, which a software renderer may round one step apart on a few of
# its partly covered pixels; a tile or border in the wrong place differs by far more.
same() {
    local differing
    differing="$(compare ${3:+-fuzz "$3"} -metric AE "$artifacts/picture-$1.png" \
        "$artifacts/picture-$2.png" null: 2>&1 | cut -d' ' -f1 || true)"
    [ "$differing" = "0" ] || fail "$differing pixels differ between $1 and $2"
}
ONE_STEP=0.5%  # just over 1/255
for view in first clicked; do
    same "direct-$view" "kept-$view" "$ONE_STEP"
done
same direct-first covered-first "$ONE_STEP"
same kept-first covered-first
echo "PASS"
