#!/usr/bin/env bash
# check-installed.sh [ARTIFACTS_DIR]: checks the installed tarvok-scan package as a user meets
# it, on a machine that may have no display: the command on the PATH, its manual page and menu
# entry, the error exit without a display, and, under an Xvfb of its own, the window started the
# way the menu entry starts it, a scan and its export, and closing with exit status 0. Installs
# the X tools it needs (root or sudo). Screenshot: ARTIFACTS_DIR/installed.png (default
# /tmp/tarvok-installed).
set -euo pipefail
artifacts="${1:-/tmp/tarvok-installed}"
here="$(cd "$(dirname "$0")/../tests/window" && pwd)"
tools=(xvfb xdotool x11-utils imagemagick python3)
missing=()
for pkg in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bin="$(command -v tarvok-scan)" || { echo "FAIL: tarvok-scan is not on the PATH" >&2; exit 1; }
source "$here/lib.sh"
# What the program said is the first thing to read when a step fails.
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}
echo "package: $(dpkg-query -W -f='${Package} ${Version}' tarvok-scan); program: $bin"
files="$(dpkg -L tarvok-scan)"
grep -qx /usr/share/man/man1/tarvok-scan.1.gz <<<"$files" || fail "no manual page"
entry="$(grep '^/usr/share/applications/.*\.desktop$' <<<"$files")" || fail "no menu entry"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
[ "$exec_line" = "tarvok-scan %f" ] || fail "menu entry runs '$exec_line'"

set +e
err="$(env -u DISPLAY -u WAYLAND_DISPLAY tarvok-scan 2>&1 >/dev/null)"
rc=$?
set -e
echo "without a display: status $rc, $err"
[ "$rc" -eq 1 ] && [[ "$err" == "Error: "* ]] || fail "expected status 1 and an Error: line"

use_display
folder="$work/folder"
mkdir -p "$folder/sub"
head -c 4096 /dev/zero >"$folder/sub/file.bin"
# A file manager replaces %f with the folder it opens.
bin="${exec_line%% *}"
launch "$folder"
wm_class="$(xprop -id "$main_window" WM_CLASS)"
grep -q "\"$(sed -n 's/^StartupWMClass=//p' "$entry")\"" <<<"$wm_class" ||
    fail "window class $wm_class is not the menu entry's StartupWMClass"
echo "window $main_window came up ${win_w}x${win_h}, drawn; $wm_class"
# Export CSV appears once the scan is done: pressed until the file is there.
start_scan
export_file="$work/tarvok-scan-export.csv"
for _ in $(seq 60); do
    [ -s "$export_file" ] && break
    export_csv
done
grep -qx 'folder,folder,Directory,4096' "$export_file" 2>/dev/null || fail "scan or export failed"
shot installed
echo "scanned and exported: $(wc -l <"$export_file") lines in $export_file"
close_and_expect_success
echo "closed: status 0. Screenshot: $artifacts/installed.png"
