#!/usr/bin/env bash
# memory_test.sh BINARY ARTIFACTS_DIR [SHIPPED_BINARY] [FOLDER ROUNDS]: the real window (its own
# Xvfb when there is no display) gives back what its scans took. ROUNDS rounds (50) of Start
# Scan, Export CSV every tenth round, then New Scan; after each New Scan, once the old tree has
# been freed and the window has stopped drawing, its resident memory must be within 2 MiB of the
# first round's. Prints it after each round and the largest difference from round 1. Without
# FOLDER it scans a tree of 25,000 files it makes itself, which shows what the scans' threads
# keep as well as a million files does (scripts/bench-memory.sh runs it on a folder given).
set -euo pipefail
bin="$1"
artifacts="$2"
folder="${4:-}"
rounds="${5:-50}"
here="$(cd "$(dirname "$0")" && pwd)"
# What is measured is the system allocator's giving back: a sanitizer's allocator holds freed
# memory back on purpose, to catch its use after the free.
if ldd "$bin" | grep -qE '/lib(a|t)san\.'; then
    echo "SKIP: built with a sanitizer, whose allocator keeps what is freed"
    exit 77
fi
source "$here/lib.sh"

ALLOWED_KIB=2048
if [ -z "$folder" ]; then
    folder="$work/tree"
    python3 "$here/../../scripts/make-bench-tree.py" "$folder" 25000
fi

resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }
threads() { ls "/proc/$app_pid/task" | sort; }
# New Scan hands the old tree to a thread of its own, which is done once every thread of the
# window is one it had before New Scan was clicked. Not a count: the window keeps some threads
# once a scan has needed them (the watch on a scan's progress, which only a scan whose screen was
# drawn starts, and the survey's pool, which grows with the surveys' overlap).
known=""
only_known_threads() { [ -z "$(comm -23 <(threads) <(printf '%s\n' $known | sort))" ]; }

use_display
launch "$folder"
rest_pointer
wait_until_idle 60 || fail "the window kept drawing before the first scan"
first="" largest=0
for round in $(seq "$rounds"); do
    start_scan
    wait_for 600 shows "Export CSV" || fail "round $round: the scan did not finish"
    if [ $((round % 10)) -eq 0 ]; then
        export_csv
        wait_for 300 shows OK || fail "round $round: no message after the export"
        click_widget OK
        wait_for 30 hides OK || fail "round $round: the message stayed"
    fi
    known="$(threads)"
    new_scan
    wait_for 60 shows "Start Scan" || fail "round $round: New Scan did not go back"
    wait_for 300 only_known_threads ||
        fail "round $round: threads $(comm -23 <(threads) <(printf '%s\n' $known | sort)) go on"
    rest_pointer
    wait_until_idle 60 || fail "round $round: the window kept drawing"
    now="$(resident_kib)"
    [ -n "$first" ] || first="$now"
    difference=$((now > first ? now - first : first - now))
    [ "$difference" -le "$largest" ] || largest="$difference"
    echo "round=$round rss_kib=$now difference_kib=$((now - first))"
done
echo "largest difference from round 1: $largest KiB over $rounds rounds"
close_and_expect_success 60
[ "$largest" -le "$ALLOWED_KIB" ] ||
    fail "the window's memory moved $largest KiB from round 1's (allowed: $ALLOWED_KIB)"
