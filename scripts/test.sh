#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, with compiler warnings as errors:
#   release  the Release build that scripts/run.sh builds: unit, headless and real-window tests
#   asan     ASan+UBSan: unit and headless tests
#   tsan     TSan: the engine, the application's scan and free threads, the treemap's layout
#            thread and the tree view's measuring threads
#   windows  the Windows programs cross-built with MinGW-w64: the engine tests and a journey
#            through the real window, under wine (scripts/test-windows.sh)
#   fuzz     the readers of outside data under libFuzzer with ASan+UBSan, each for a few
#            seconds from its seeds (scripts/fuzz.sh); any finding fails it
# Every stage runs even when an earlier one failed; the script fails if any did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --windows
jobs="$(nproc)"
build() { "$root/scripts/build.sh" "$@" -DTARVOK_WARNINGS_AS_ERRORS=ON; }
run_tests() { ctest --test-dir "$@" --output-on-failure -j "$jobs"; }

release() {
    build "$root/build" -DCMAKE_BUILD_TYPE=Release || return 1
    run_tests "$root/build"
}

asan() {
    build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTARVOK_SANITIZE=address,undefined \
        -DTARVOK_BUILD_BENCH=OFF || return 1
    # The scan of the whole system is left to the Release build: under ASan it takes minutes.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
        run_tests "$root/build-asan" -LE window -E TheWholeSystem
}

tsan() {
    build "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOK_SANITIZE=thread \
        -DTARVOK_BUILD_GUI=ON -DTARVOK_BUILD_BENCH=OFF || return 1
    local status=0
    TSAN_OPTIONS=halt_on_error=1 run_tests "$root/build-tsan" -L core || status=1
    # The hostile scenarios end in New Scan, which frees their trees on other threads; the scan
    # of the whole system is left to the Release build.
    TSAN_OPTIONS=halt_on_error=1 run_tests "$root/build-tsan" -L gui \
        -R 'ScanWorker|ScanAppTest|AppFailures|HostileApp|TreemapScene|TreemapPicture|CellWidth' \
        -E TheWholeSystem || status=1
    return $status
}

windows() {
    "$root/scripts/test-windows.sh" "$root/build-windows"
}

fuzz() {
    "$root/scripts/fuzz.sh" "$root/build-fuzz" -DTARVOK_WARNINGS_AS_ERRORS=ON
}

failed=()
for stage in release asan tsan windows fuzz; do
    echo "== $stage"
    "$stage" || failed+=("$stage")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All test stages passed."
