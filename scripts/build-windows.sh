#!/usr/bin/env bash
# build-windows.sh [DIR] [cmake options...]: cross-builds the 64-bit Windows programs into DIR
# (default build-windows) with MinGW-w64, installing what is missing first:
#   DIR/src/bin/gui/tarvok-scan.exe  the program
#   DIR/packaging/tarvok-scan-<version>-win64-setup.exe  its installer
#   DIR/tests/tarvok_core_tests.exe  the engine tests (ctest --test-dir DIR runs them under wine)
#   DIR/bench/scan_bench.exe         the scan benchmark
# TARGET=name builds only that target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-windows}"
[ $# -gt 0 ] && shift
"$root/scripts/install-deps.sh" --windows
"$root/scripts/build.sh" windows "$dir" "$@"
