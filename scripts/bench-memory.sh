#!/usr/bin/env bash
# bench-memory.sh FOLDER [ROUNDS=50]: the real window's resident memory after each of ROUNDS
# rounds of Start Scan and New Scan on FOLDER, with Export CSV (written beside FOLDER) every
# tenth round, and its largest difference from round 1's: tests/window/memory_test.sh on a
# folder of one's own, such as a million files made by scripts/make-bench-tree.py FOLDER 1000000.
# It fails, as the test does, beyond 2 MiB. BUILD=dir selects the build tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
rounds="${2:-50}"
build="${BUILD:-$root/build}"
probed="$build/tests/tarvok-scan-probed"
[ -x "$probed" ] || { echo "build $build first (scripts/build.sh release)"; exit 1; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
exec bash "$root/tests/window/memory_test.sh" "$probed" "$build/window-artifacts" "" "$folder" \
    "$rounds"
