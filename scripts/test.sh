#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build (unit, headless and
# real-window tests), the ASan+UBSan build, and the engine's tests under TSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

echo "== plain build"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== ASan+UBSan build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DTARVOK_SANITIZE=address,undefined -DTARVOK_BUILD_BENCH=OFF
# The scan of the whole system is left to the plain build: under ASan it takes minutes.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE window -E TheWholeSystem

echo "== TSan build (engine, and the application's scan and free threads)"
"$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVOK_SANITIZE=thread -DTARVOK_BUILD_GUI=ON -DTARVOK_BUILD_BENCH=OFF
export TSAN_OPTIONS=halt_on_error=1
ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L core
ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L gui \
  -R 'ScanWorker|ScanAppTest|AppFailures'
