#!/usr/bin/env bash
# installer_test.sh SETUP NEXT_SETUP PROGRAM PROBED HELPER ARTIFACTS_DIR: the Windows installer
# as a user meets it, under wine in a prefix made fresh for the test, with the display at 192
# DPI (a scale of 2): SETUP installs silently; the program, its shortcut and every key are
# where they belong; the installed program, started as the context menu starts it (HELPER runs
# the registered command), shows the folder it was given exactly as the test build PROBED does
# when given it directly, scans it alike and shows its own icon on its window; NEXT_SETUP, the
# next version, upgrades in place; the registered quiet uninstall removes everything, and the
# prefix's files and registry are then what they were before the install. PROGRAM is the
# program SETUP holds.
set -euo pipefail
setup="$1"
next_setup="$2"
program="$3"
probed="$4"
helper="$5"
artifacts="$6"
here="$(cd "$(dirname "$0")" && pwd)"
bin=""  # programs are started below, under wine, not by lib.sh's launch
source "$here/../window/lib.sh"
# An X server of the test's own, with room for a window of 1000 x 700 points at a scale of 2
# and wine's own frame around it.
start_xvfb 2300x1700x24
export NO_AT_BRIDGE=1 WINEDEBUG=-all
scale=2

version_of() { basename "$1" | sed -E 's/^tarvok-scan-(.*)-win64-setup\.exe$/\1/'; }
version="$(version_of "$setup")"
next_version="$(version_of "$next_setup")"

# A prefix of the test's own, so that what the installer leaves behind is all that can differ
# from a new user's. Wine's menu builder is off: it would mirror the Start menu shortcut into
# this machine's own menus. With no window manager under Xvfb, wine manages its windows itself.
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Whatever still runs in the prefix ends with the test, before its folder goes.
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
echo "== a fresh prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
# A console opened once, as every Windows user's has been: wine keeps its settings in the user's
# registry from the first one on (the uninstaller opens one, hidden).
wine start /wait /min cmd /c exit >/dev/null 2>&1
# Another program's verb on folders: the uninstaller must leave it, and the keys above it, as
# they were; the keys for drives it makes and removes itself.
wine reg add 'HKCU\Software\Classes\Directory\shell\other\command' /ve /d 'other.exe "%1"' /f \
    >/dev/null 2>&1
wineserver -w  # the settings are read when wine starts again
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
local_app_data="$(win_env LOCALAPPDATA)"
app_data="$(win_env APPDATA)"
profile="$(win_env USERPROFILE)"
dir="$local_app_data\\Programs\\tarvok-scan"
exe="$dir\\tarvok-scan.exe"
shortcut="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\tarvok-scan.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvok-scan'

# Everything an installer could touch: the files of the prefix's C: drive, the user's registry
# and the machine's software settings (the rest of the machine's registry is wine's account of
# the hardware, made anew whenever it starts).
snapshot() {
    wineserver -w  # every program of the prefix has ended and the registry is on disk
    (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$work/$1.files"
    local hive
    for hive in HKCU HKLM; do
        local key="$hive"
        [ "$hive" = HKLM ] && key='HKLM\Software'
        wine reg export "$key" "$(winepath -w "$work/$1.$hive.reg")" /y >/dev/null 2>&1
        iconv -f UTF-16 -t UTF-8 "$work/$1.$hive.reg" >"$work/$1.$hive.txt"
    done
    wineserver -w
}
snapshot before

# VALUE's data in KEY, as `reg query` shows it ("(Default)" for the key's own value).
reg_value() {
    local args=(/v "$2")
    [ "$2" = "(Default)" ] && args=(/ve)
    wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '{
            line = $0; sub(/^ +/, "", line)
            if (index(line, name) == 1) { sub(/^[^ ]+( [^ ]+)* +REG_[A-Z_]+ +/, "", line); print line; exit }
        }'
}
expect_value() {
    local got
    got="$(reg_value "$1" "$2")"
    [ "$got" = "$3" ] || fail "$1 [$2] is '$got', expected '$3'"
}

check_installed() {
    local want="$1"
    local unix_dir
    unix_dir="$(winepath -u "$dir")"
    [ "$(ls "$unix_dir" | LC_ALL=C sort | tr '\n' ' ')" = \
        "README.txt copyright.txt tarvok-scan.exe uninstall.exe " ] ||
        fail "installed files: $(ls "$unix_dir")"
    cmp "$program" "$unix_dir/tarvok-scan.exe" || fail "the installed program is not the one built"
    grep -q "tarvok-scan $version for Windows" "$unix_dir/README.txt" || fail "not the README built"
    # The notices the build wrote beside the installer (its licence page shows the same file).
    cmp "$(dirname "$setup")/copyright.txt" "$unix_dir/copyright.txt" ||
        fail "the installed copyright.txt is not the one built"

    wine "$helper" shortcut "$shortcut" 2>&1 | tr -d '\r' >"$work/shortcut" ||
        fail "no shortcut: $(cat "$work/shortcut")"
    [ "$(sed -n 1p "$work/shortcut")" = "$exe" ] || fail "shortcut to $(sed -n 1p "$work/shortcut")"
    [ "$(sed -n 2p "$work/shortcut")" = "$profile" ] ||
        fail "shortcut starts in $(sed -n 2p "$work/shortcut")"

    expect_value "$uninstall_key" DisplayName tarvok-scan
    expect_value "$uninstall_key" DisplayVersion "$want"
    expect_value "$uninstall_key" Publisher "tarvok-scan maintainers"
    expect_value "$uninstall_key" DisplayIcon "$exe,0"
    expect_value "$uninstall_key" InstallLocation "$dir"
    expect_value "$uninstall_key" UninstallString "\"$dir\\uninstall.exe\""
    expect_value "$uninstall_key" QuietUninstallString "\"$dir\\uninstall.exe\" /S"
    expect_value "$uninstall_key" NoModify 0x1
    expect_value "$uninstall_key" NoRepair 0x1
    local kib bytes
    kib="$(($(reg_value "$uninstall_key" EstimatedSize)))"
    bytes="$(du -b -c "$unix_dir"/* | tail -1 | cut -f1)"
    [ "$kib" -ge $((bytes / 1024)) ] && [ "$kib" -le $((bytes / 1024 + 4)) ] ||
        fail "EstimatedSize $kib KiB for $bytes bytes"

    local class verb
    for class in Directory 'Directory\Background' Drive; do
        verb="HKCU\\Software\\Classes\\$class\\shell\\tarvok-scan"
        expect_value "$verb" "(Default)" "Scan with tarvok-scan"
        expect_value "$verb" Icon "$exe"
    done
    expect_value 'HKCU\Software\Classes\Directory\shell\tarvok-scan\command' "(Default)" \
        "\"$exe\" \"%1\""
    expect_value 'HKCU\Software\Classes\Directory\Background\shell\tarvok-scan\command' \
        "(Default)" "\"$exe\" \"%V\""
    expect_value 'HKCU\Software\Classes\Drive\shell\tarvok-scan\command' "(Default)" "\"$exe\" %1"
}

# Wine polls the pointer's leaving the window with a timer that wakes the program every 0.4 s
# while the pointer is over it, each wake drawing a frame: the pointer waits off the window, in
# the screen's far corner, so that the window can come to rest.
park_pointer() { xdotool mousemove 2290 1690; }

# Starts COMMAND... under wine and waits for its window of 1000 x 700 points, drawn.
launch_with() {
    rm -f "$widgets"
    wine "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 60 xdotool search --onlyvisible --name '^tarvok-scan$' >/dev/null ||
        fail "window did not appear: $(cat "$work/app.log")"
    main_window="$(xdotool search --onlyvisible --name '^tarvok-scan$' | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    # Without a window manager wine draws the frame and title bar itself, inside the X window:
    # the client area sits within an equal border, below the title.
    win_w=2000 win_h=1400
    local border=$(((WIDTH - win_w) / 2))
    [ "$border" -ge 0 ] && [ "$HEIGHT" -ge "$win_h" ] ||
        fail "window is ${WIDTH}x${HEIGHT}, too small for 1000 x 700 points at a scale of 2"
    win_x=$((X + border)) win_y=$((Y + HEIGHT - win_h - border))
}

# The main window's icon, as wine hands it to the X server for the title bar and the task bar
# (_NET_WM_ICON: width, height, then ARGB pixels, for each size), is the program's own icon
# resource at each of those sizes, pixel for pixel: a window without it gets the system's
# generic icon.
shows_its_icon() {
    local installed
    installed="$(winepath -u "$exe")"
    wrestool --extract --type=14 --name=GLFW_ICON "$installed" >"$work/icon.ico" 2>/dev/null ||
        fail "the installed program has no icon GLFW_ICON"
    identify -format '%p %w\n' "$work/icon.ico" >"$work/icon.sizes"
    while read -r frame size; do
        convert "$work/icon.ico[$frame]" -depth 8 "rgba:$work/icon-$size.rgba"
    done <"$work/icon.sizes"
    xprop -id "$main_window" -notype 32c _NET_WM_ICON >"$work/window-icon"
    python3 - "$work/window-icon" "$work" <<'PY' || fail "the window shows another icon"
import os, sys
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON")
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
i, sizes = 0, []
while i + 2 <= len(values):
    width, height = values[i], values[i + 1]
    pixels, i = values[i + 2:i + 2 + width * height], i + 2 + width * height
    path = os.path.join(sys.argv[2], f"icon-{width}.rgba")
    if width != height or not os.path.exists(path):
        sys.exit(f"a {width}x{height} icon, which the program has not")
    ref = open(path, "rb").read()
    for k, argb in enumerate(pixels):
        r, g, b, a = ref[4 * k:4 * k + 4]
        if argb >> 24 != a or (a and argb & 0xFFFFFF != (r << 16) | (g << 8) | b):
            sys.exit(f"the {width}x{width} icon differs from the program's at pixel {k}")
    sizes.append(width)
if not sizes:
    sys.exit("no icon")
PY
}

# The test build, given FOLDER directly: what the installed program must look like.
reference_ready_screen() {
    local name="$1" folder="$2"
    TARVOK_WIDGET_FILE="$(winepath -w "$widgets")" launch_with "$probed" "$folder"
    wait_for 60 shows "Start Scan" || fail "the test build never drew its window"
    park_pointer
    wait_until_idle 30 || fail "the test build's window kept drawing"
    shot "$name"
}

# Presses Start Scan where the test build has it until CONDITION... holds: a click can be lost
# while wine is still settling the new window's focus. The installed program writes no record,
# so its click is paced by its picture.
press_start() {
    local _
    for _ in 1 2 3 4 5; do
        if recording; then
            # shellcheck disable=SC2086
            click_at $start_button
        else
            # shellcheck disable=SC2086
            click_button_by_picture $start_button || { park_pointer; continue; }
        fi
        park_pointer
        wait_for 5 "$@" && return 0
    done
    return 1
}

echo "== silent install"
wine "$setup" /S || fail "the installer failed"
check_installed "$version"

echo "== the context menu on a folder starts the installed program on it"
data="$work/scan me/données"
mkdir -p "$data/sub"
head -c 3000 /dev/zero >"$data/sub/a.bin"
head -c 1000 /dev/zero >"$data/b.txt"
folder="$(winepath -w "$data")"
reference_ready_screen installer-reference-ready "$folder"
start_button="$(widget_centre "Start Scan")"
press_start shows treemap_area || fail "the test build's scan did not finish"
wait_until_idle 30 || fail "the test build's window kept drawing"
shot installer-reference-result
close_and_expect_success 10

launch_with "$helper" verb Directory tarvok-scan "$folder"
wait_for 60 looks_like installer-reference-ready "${win_w}x${win_h}+0+0" ||
    fail "the installed program does not show $folder as the test build does"
shows_its_icon
shot installer-folder-ready
press_start differs_from installer-reference-ready "${win_w}x${win_h}+0+0" ||
    fail "Start Scan did nothing in the installed program"
wait_for 60 looks_like installer-reference-result "${win_w}x${win_h}+0+0" ||
    fail "the installed program's scan of $folder differs from the test build's"
close_and_expect_success 10

echo "== on a drive, and on the background of a drive's folder"
reference_ready_screen installer-reference-drive 'C:\'
close_and_expect_success 10
for class in Drive 'Directory\Background'; do
    launch_with "$helper" verb "$class" tarvok-scan 'C:\'
    wait_for 60 looks_like installer-reference-drive "${win_w}x${win_h}+0+0" || {
        shot installer-drive-wrong
        fail "the $class command does not start the program on C:\\ ($(head -1 "$work/app.log"))"
    }
    close_and_expect_success 10
done

echo "== the next version upgrades in place"
wine "$next_setup" /S || fail "the upgrade failed"
check_installed "$next_version"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    tr -d '\r' | grep -c 'tarvok-scan' | grep -qx 1 || fail "more than one uninstall entry"

echo "== the quiet uninstall command removes all of it and nothing else"
quiet="$(reg_value "$uninstall_key" QuietUninstallString)"
wine "$helper" run "$quiet" >"$work/uninstall.log" 2>&1 ||
    fail "the uninstaller failed: $(cat "$work/uninstall.log")"
snapshot after  # waits for the uninstaller's copy of itself in the temporary folder to end
for part in files HKCU.txt HKLM.txt; do
    diff "$work/before.$part" "$work/after.$part" >"$work/left.$part" || {
        cat "$work/left.$part" >&2
        fail "the prefix's $part differ from before the install"
    }
done
echo "PASS"
