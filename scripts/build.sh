#!/usr/bin/env bash
# build.sh PRESET [DIR] [cmake options...]: configures a build tree from a preset of
# CMakePresets.json (release, asan, tsan, windows), in DIR instead of the preset's own folder
# when given, and builds it; TARGET=name builds only that target. An IDE that reads the presets
# builds the same trees the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="$1"
shift
dir=""
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
    dir="$(realpath -m "$1")"
    shift
fi
cd "$root"
if [ -n "$dir" ]; then
    cmake --preset "$preset" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" --target "${TARGET:-all}"
else
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel "${JOBS:-$(nproc)}" --target "${TARGET:-all}"
fi
