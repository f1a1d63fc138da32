#!/usr/bin/env bash
# Installs what building and running need and is missing, builds (Release, the configuration the
# test command also builds and tests) and starts the application: scripts/run.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --run
# A user's build: the program alone, without the tests and what they need, and a newer
# compiler's new warning must not stop it.
TARGET=tarvok-scan "$root/scripts/build.sh" release "$root/build-release" \
    -DBUILD_TESTING=OFF -DTARVOK_WARNINGS_AS_ERRORS=OFF
exec "$root/build-release/src/bin/gui/tarvok-scan" "$@"
