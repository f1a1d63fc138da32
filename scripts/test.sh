#!/usr/bin/env bash
# test.sh [STAGE...]: installs what is missing, builds and runs the named test stages, all of
# them when none is named, with compiler warnings as errors (the presets of CMakePresets.json):
#   release  the Release build that scripts/run.sh builds: unit, headless and real-window tests
#   asan     ASan+UBSan: unit, headless and real-window tests
#   tsan     TSan: the engine, the application's scan and free threads, the treemap's layout
#            thread, the threads that survey directories' names and the wake they all ring,
#            and the one that watches the accessibility bus
#   windows  the Windows programs cross-built with MinGW-w64: the engine tests and a journey
#            through the real window, under wine (scripts/test-windows.sh)
#   fuzz     the readers of outside data under libFuzzer with ASan+UBSan, each for a few
#            seconds from its seeds (scripts/fuzz.sh); any finding fails it
# Every stage named runs even when an earlier one failed; the script fails if any did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
all_stages=(release asan tsan windows fuzz)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
        echo "unknown stage '$stage'; the stages are: ${all_stages[*]}" >&2
        exit 2
    fi
done
# The Linux stages build the program and test it; the windows stage needs only its own role.
roles=()
for stage in "${stages[@]}"; do
    [ "$stage" = windows ] || { roles+=(--run --test); break; }
done
[[ " ${stages[*]} " == *" windows "* ]] && roles+=(--windows)
"$root/scripts/install-deps.sh" "${roles[@]}"
jobs="${JOBS:-$(nproc)}"  # JOBS: builds and tests at once, as scripts/build.sh takes it
run_tests() { ctest --test-dir "$@" --output-on-failure -j "$jobs"; }

release() {
    "$root/scripts/build.sh" release || return 1
    run_tests "$root/build"
}

asan() {
    "$root/scripts/build.sh" asan || return 1
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
        run_tests "$root/build-asan"
}

tsan() {
    "$root/scripts/build.sh" tsan || return 1
    local status=0
    TSAN_OPTIONS=halt_on_error=1 run_tests "$root/build-tsan" -L core || status=1
    # The hostile scenarios end in New Scan, which frees their trees on other threads; the start
    # check and the export wait on threads of their own; the work beside the frames rings the
    # window's wake; the desktop's commands answer from threads of their own (those that ask
    # the file manager on the bus are left out: GLib's bus threads are not built for TSan, which
    # then sees races inside GLib's own allocator).
    TSAN_OPTIONS=halt_on_error=1 run_tests "$root/build-tsan" -L gui \
        -R 'ScanWorker|ScanAppTest|AppFailures|HostileApp|StorageThatHangs|TreemapScene|TreemapPicture|CellWidth|DirectorySurvey|SurveyWorker|AtlasRefresh|ShapedNames|LineLayout|WindowWake|WokenApp|GlibPump|DesktopCommands|DesktopLinux\.(Open|AFailed)' \
        || status=1
    return $status
}

windows() {
    "$root/scripts/test-windows.sh" "$root/build-windows"
}

fuzz() {
    "$root/scripts/fuzz.sh"
}

failed=()
for stage in "${stages[@]}"; do
    echo "== $stage"
    "$stage" || failed+=("$stage")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "Test stages passed: ${stages[*]}"
