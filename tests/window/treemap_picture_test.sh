#!/usr/bin/env bash
# treemap_picture_test.sh BINARY ARTIFACTS_DIR: the treemap the window keeps as a picture looks
# exactly like the treemap drawn tile by tile. The same folder is scanned twice in the real window
# (its own Xvfb when there is no display): once as it runs, once with Mesa made to offer only
# OpenGL 3.1, which lacks vertex offsets: with 16-bit indices the window then draws every tile
# every frame. The treemap must be the same pixel for pixel, before and after a click moves the
# selection. Screenshots go to ARTIFACTS_DIR, named picture-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
use_display

# Sizes over five orders of magnitude: tiles large enough for labels, and a crowd thinner than a
# pixel in the last corner. Few enough that 16-bit indices without offsets draw every tile.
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

# The treemap's area (points = pixels at scale 1); a tile near its top left corner.
TREEMAP="283x482+700+158"
TILE_X=760 TILE_Y=200
rest_pointer() { point_at 600 685; }  # an empty spot of the bottom bar
treemap_drawn() { [ "$(pixel_at 840 250 | tr a-f A-F)" != "#0F1016" ]; }
still() { shot picture-settling "$TREEMAP"; sleep 1; looks_like picture-settling "$TREEMAP"; }

# Scans the fixture, leaves the treemap as first shown and after a click on a tile as NAME-*.
run() {
    local name="$1"
    launch "$fixture"
    rest_pointer
    start_scan
    rest_pointer
    wait_for 60 treemap_drawn || fail "no treemap ($name)"
    wait_for 30 still || fail "the treemap kept changing ($name)"
    shot "picture-$name-first" "$TREEMAP"
    click_at "$TILE_X" "$TILE_Y"
    rest_pointer
    wait_for 10 differs_from "picture-$name-first" "$TREEMAP" || fail "the click changed nothing"
    wait_for 30 still || fail "the treemap kept changing ($name)"
    shot "picture-$name-clicked" "$TREEMAP"
    close_and_expect_success
    cp "$work/app.log" "$artifacts/picture-$name.log"
}

echo "== [${SECONDS}s] kept as a picture"
run kept
echo "== [${SECONDS}s] OpenGL 3.1"
MESA_GL_VERSION_OVERRIDE=3.1 run direct

for view in first clicked; do
    differing="$(compare -metric AE "$artifacts/picture-kept-$view.png" \
        "$artifacts/picture-direct-$view.png" null: 2>&1 | cut -d' ' -f1 || true)"
    [ "$differing" = "0" ] || fail "$differing pixels differ ($view)"
done
echo "PASS"
