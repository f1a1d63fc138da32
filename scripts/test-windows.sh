#!/usr/bin/env bash
# test-windows.sh [DIR]: cross-builds the Windows programs and the installer into DIR (default
# build-windows), with compiler warnings as errors, and runs their tests under wine: the engine
# tests, the program's manifest, and two journeys through the real window under Xvfb: the
# program's (tests/wine/journey_test.sh) and the installer's, from a silent install in a fresh
# prefix to a silent uninstall that leaves nothing (tests/wine/installer_test.sh). Wine is a
# test bed for behaviour, not a measure of Windows' speed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(realpath -m "${1:-$root/build-windows}")"  # wine takes only an absolute prefix
"$root/scripts/build-windows.sh" "$dir" -DTARVOK_WARNINGS_AS_ERRORS=ON

# A prefix of the build's own, made once (it takes a while and ~700 MB). With no window manager
# under Xvfb, wine's own window management is turned off, or closing a window takes seconds.
export WINEPREFIX="$dir/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
fi
# A prefix has no fonts of Windows' own. One CJK font and one Devanagari font where Windows
# keeps them let the journey show names the embedded fonts cannot draw, found the way the
# program finds fonts on Windows.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp -u /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
    /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf "$fonts/"
# One wine server for every test program, rather than one started and stopped per program.
wineserver -p 2>/dev/null || true  # one may already be running for this prefix
trap 'wineserver -k 2>/dev/null || true' EXIT
# Started once here, the prefix's services are up before the first test program: their start
# can take minutes on a loaded machine, longer than listing a test program's tests may.
wine cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
