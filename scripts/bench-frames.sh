#!/usr/bin/env bash
# bench-frames.sh [BUILD_DIR=build] [ROUNDS=2]: frame times of the whole window. frame_bench
# (headless, CPU time of the frame), then window_bench (the real window, drawing included, on an
# Xvfb of its own when there is no display) kept as a picture and drawing every tile every frame
# ("direct", as the window did before it kept the picture), the two alternating ROUNDS times so
# that both meet the same load. Prints the machine's load first: figures taken while it is busy
# are noisy; compare the rounds' ratios rather than their absolute figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-2}"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
"$build/bench/frame_bench"

trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT
source "$root/scripts/own_display.sh"
for round in $(seq "$rounds"); do
    echo "== round $round, kept as a picture"
    "$build/bench/window_bench" 200
    echo "== round $round, direct"
    "$build/bench/window_bench" 200 direct
done
