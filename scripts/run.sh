#!/usr/bin/env bash
# Installs what is missing, builds (Release, the configuration the test command also builds and
# tests) and starts the application: scripts/run.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
TARGET=tarvok-scan "$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release
exec "$root/build-release/src/bin/gui/tarvok-scan" "$@"
