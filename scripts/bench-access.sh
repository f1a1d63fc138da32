#!/usr/bin/env bash
# bench-access.sh [BUILD_DIR=build] [BASELINE_BUILD_DIR] [ROUNDS=3]: what the accessibility
# layer costs the frames of the real window (window_bench, pinned to 4 cores), on a session bus
# and an AT-SPI registry of its own and an Xvfb of its own when there is no display: with no
# assistive technology listening, then with one (bench/gui/access_listener.py) listening, and
# first, when given, a baseline build's window_bench (one built without the layer), in turn for
# ROUNDS rounds so that all meet the same load. The last round also runs the idle cases, without
# and with a listener: they show whether a window read by a screen reader still costs nothing
# while nothing on it changes. Compare the rounds' ratios rather than their absolute figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${TARVOK_BENCH_BUS:-}" ]; then
    TARVOK_BENCH_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
build="$(realpath "${1:-$root/build}")"
baseline="${2:-}"
rounds="${3:-3}"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"

listener_pid=""
trap '[ -n "$listener_pid" ] && kill "$listener_pid"; [ -n "$xvfb_pid" ] && kill "$xvfb_pid"; true' EXIT
source "$root/scripts/own_display.sh"
unset NO_AT_BRIDGE
bench() { taskset -c 0-3 "$1/bench/window_bench" "${@:2}" 2>/dev/null; }
# Given two seconds to register its events with the registry, which tells a window that joins
# after it of them at once.
listening() {
    /usr/bin/python3 "$root/bench/gui/access_listener.py" &
    listener_pid=$!
    sleep 2
}
for round in $(seq "$rounds"); do
    idle=no-idle
    [ "$round" = "$rounds" ] && idle=""
    if [ -n "$baseline" ]; then
        echo "== round $round, baseline"
        bench "$baseline" 200 $idle
    fi
    echo "== round $round, no assistive technology listening"
    bench "$build" 200 $idle
    echo "== round $round, one listening"
    listening
    bench "$build" 200 $idle
    kill "$listener_pid"
    wait "$listener_pid" 2>/dev/null || true
    listener_pid=""
done
