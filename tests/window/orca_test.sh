#!/usr/bin/env bash
# orca_test.sh BINARY ARTIFACTS_DIR: Debian's screen reader, Orca, reads the real window (its own
# Xvfb when there is no display) on a session bus and an AT-SPI registry of the test's own: its
# speech, written to its debug log (there is no sound here; orca_speech.py), says the window's frame, then each
# widget Tab moves the keyboard focus to, by name and role, up to the Start Scan button.
set -euo pipefail
source "$(dirname "$0")/own_bus.sh"
bin="$1"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

fixture="$work/fixture"
mkdir -p "$fixture"
head -c 3000 /dev/zero >"$fixture/notes.txt"
speech="$work/orca.log"

orca_pid=""
# Orca may be gone already: errexit holds in the trap too, and must not skip the cleanup.
trap 'kill $orca_pid 2>/dev/null || true; cleanup' EXIT
# Whether Orca has said TEXT (the start of an utterance) since it started.
said() { grep -q "SPEECH OUTPUT: '$1" "$speech" 2>/dev/null; }
# Fails with what Orca said, and keeps its whole log.
unsaid() {
    cp "$speech" "$artifacts/orca-speech.log" 2>/dev/null || true
    grep "SPEECH OUTPUT" "$speech" >&2 || true
    fail "$@"
}

use_display
unset NO_AT_BRIDGE  # this test is the one with a screen reader
launch "$fixture"
# Its settings in a folder of the test's own, not the user's.
/usr/bin/python3 "$here/orca_speech.py" "$speech" --user-prefs "$work/orca-settings" \
    >"$work/orca.out" 2>&1 &
orca_pid=$!
wait_for 60 said "Screen reader on" || fail "Orca did not start (see $work/orca.out)"
focus_window
wait_for 30 said "tarvok-scan frame" || unsaid "Orca did not say the window's frame"

echo "== Tab by Tab, Orca says where the focus went"
press_keys Tab
if ! wait_for 30 said "Path: text"; then
    # Orca 48 reads keys from the X server itself, beside the window: the window has moved the
    # focus and said so before Orca gets to the key, which then takes the focus for known and
    # says only the key's name. A known limit with that Orca (README, Screen readers).
    version="$(orca --version 2>/dev/null | grep -o '[0-9]\+' | head -1)"
    [ "${version:-0}" -ge 48 ] && grep -q "SPEECH OUTPUT: 'tab'" "$speech" &&
        skip "Orca $version said only the key after Tab, not where the focus went"
    unsaid "Orca did not say the path field after Tab"
fi
press_keys Tab
wait_for 30 said "Browse push button" || unsaid "Orca did not say Browse after Tab"
press_keys Tab
wait_for 30 said "Start Scan push button" || unsaid "Orca did not say Start Scan after Tab"
cp "$speech" "$artifacts/orca-speech.log"
grep "SPEECH OUTPUT" "$speech" | sed 's/^[^-]*- /   /'
close_and_expect_success
echo "PASS"
