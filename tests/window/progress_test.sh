#!/usr/bin/env bash
# progress_test.sh BINARY ARTIFACTS_DIR: the scanning screen in a real window (its own Xvfb when
# there is no display), on a tree the test makes and holds back directory by directory
# (gate.py), so that the scan is seen mid-way on any machine however fast: the file count and
# the current path change with every directory let through, the result arrives once all are,
# and closing the window while the scan is held ends the program at once. Exits 77 (skipped)
# where directories cannot be held (not root). Screenshots go to ARTIFACTS_DIR, named progress-*.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

WHOLE="1000x700+0+0"
# The scanning screen's counter and current path, each across the window.
line_across() {
    local r
    r="$(widget_rect "$1")" || fail "no '$1' on the scanning screen"
    set -- $r
    echo "${win_w}x$(($4 - $2 + 2))+0+$(($2 - 1))"
}

fixture="$work/progress"
python3 - "$fixture" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(root)
for name in ("a.bin", "b.bin", "c.bin"):
    open(os.path.join(root, name), "wb").close()
for d in range(12):
    folder = os.path.join(root, f"d{d:02}")
    os.makedirs(folder)
    for f in range(300):
        fd = os.open(os.path.join(folder, f"f{f:03}"), os.O_WRONLY | os.O_CREAT, 0o644)
        os.ftruncate(fd, 100 * (d + 1) + f)
        os.close(fd)
PY

gate_pid="" gate_in="" gate_out=""
# Ends the gate, which lets every held directory through.
end_gate() {
    [ -n "$gate_pid" ] || return 0
    eval "exec $gate_in>&- $gate_out<&-"
    wait "$gate_pid" 2>/dev/null || true
    gate_pid=""
}
trap 'end_gate; cleanup' EXIT

# Holds every directory of the fixture until step_gate lets the next one through.
hold_directories() {
    coproc GATE { exec python3 "$here/gate.py" "$fixture"/d*; }
    gate_pid=$GATE_PID gate_in=${GATE[1]} gate_out=${GATE[0]}
    local answer
    read -r answer <&"$gate_out"
    if [ "$answer" != ready ]; then
        echo "SKIP: the test cannot hold directories back here ($answer)"
        exit 77
    fi
}
step_gate() {
    local answer
    echo step >&"$gate_in"
    read -r answer <&"$gate_out"
    [[ "$answer" == opened* ]] || fail "the gate answered '$answer'"
}

use_display
hold_directories
launch "$fixture"
shot progress-ready "$WHOLE"
ready_heading="$(widget_geometry "Ready to scan")"
start_scan
wait_for 20 shows "Scanning in progress" || fail "the scan did not start"
wait_for 20 region_differs progress-ready "$ready_heading" || fail "the scan is not drawn"
SCAN_HEADING="$(widget_geometry "Scanning in progress")"
COUNTER="$(line_across "files scanned")"
CURRENT_PATH="$(line_across "current path")"
shot progress-scan-heading "$SCAN_HEADING"
shot progress-held "$WHOLE"

echo "== each directory let through shows a new count and a new path"
shot progress-counter "$COUNTER"
shot progress-path "$CURRENT_PATH"
for step in 1 2 3; do
    step_gate
    wait_for 30 differs_from progress-counter "$COUNTER" || fail "step $step: the count stayed"
    wait_for 30 differs_from progress-path "$CURRENT_PATH" || fail "step $step: the path stayed"
    looks_like progress-scan-heading "$SCAN_HEADING" || fail "step $step: the scan ended early"
    shot "progress-step-$step" "$WHOLE"
    shot progress-counter "$COUNTER"
    shot progress-path "$CURRENT_PATH"
done

echo "== once everything is let through the result arrives"
end_gate
treemap_drawn() { shows treemap_area && region_differs progress-held "$(widget_geometry treemap_area)"; }
wait_for 60 treemap_drawn || fail "no result after the gate opened"
shot progress-result "$WHOLE"
close_and_expect_success

echo "== closing the window while the scan is held ends the program"
hold_directories
launch "$fixture"
start_scan
wait_for 20 shows "Scanning in progress" || fail "the scan did not start"
close_and_expect_success
end_gate
echo "PASS"
