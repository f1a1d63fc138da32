#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds one build tree; TARGET=name builds only
# that target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${TARGET:-all}"
