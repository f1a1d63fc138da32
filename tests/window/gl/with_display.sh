#!/usr/bin/env bash
# with_display.sh PROGRAM ARTIFACTS_DIR: runs a test program that needs OpenGL on the display,
# or on an Xvfb of its own (Mesa's software renderer) when there is none.
set -euo pipefail
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/lib.sh"
use_display
"$bin"
