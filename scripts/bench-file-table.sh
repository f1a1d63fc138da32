#!/usr/bin/env bash
# bench-file-table.sh [BUILD_DIR=build-windows] [FILES=20000] [RUNS=5]: the Windows scan through
# a volume's file table against the walk of the same volume, under wine, alternating run by run:
# an NTFS image of FILES files in directories of a hundred, made by mkntfs and filled through
# ntfs-3g, is mapped as the raw device X:: and, mounted read-only, as the drive X: (as
# tests/wine/file_table_test.sh does). Prints each way's median seconds and their ratio.
# Informative only: wine and FUSE are no measure of Windows' speed, and the image sits in the
# page cache, so no disk is read (build/bench/file_table_bench gives the reader's own cost).
# Needs root for the mount, and the prefix scripts/test-windows.sh prepares in BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-windows}")"
files="${2:-20000}"
runs="${3:-5}"
exe="$build/bench/scan_bench.exe"
[ -f "$exe" ] || { echo "build $build first (scripts/build-windows.sh)"; exit 1; }
export WINEPREFIX="$build/wine" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || { echo "no wine prefix in $build (scripts/test-windows.sh)"; exit 1; }
mkntfs="$(command -v mkntfs || echo /usr/sbin/mkntfs)"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvok-bench-table-XXXXXX")"
image="$work/volume.img"
mnt="$work/mnt"
devices="$WINEPREFIX/dosdevices"
mkdir -p "$mnt"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -f "$devices/x:" "$devices/x::"
    mountpoint -q "$mnt" && umount "$mnt"
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s $((64 + files / 500))M "$image"
"$mkntfs" -F -q -Q -s 512 -c 4096 "$image" >/dev/null 2>&1
ntfs-3g -o rw "$image" "$mnt"
echo "Filling the volume with $files files"
python3 - "$mnt" "$files" <<'PY'
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
for i in range(files):
    folder = os.path.join(root, "d%04d" % (i // 100))
    if i % 100 == 0:
        os.makedirs(folder)
    with open(os.path.join(folder, "file-%06d.dat" % i), "wb") as f:
        f.write(b"x" * (i * 7919 % 3000))
PY
umount "$mnt"
ntfs-3g -o ro "$image" "$mnt"
ln -sfn "$image" "$devices/x::"
ln -sfn "$mnt" "$devices/x:"
# One wine server for every run, kept from holding this script's output open.
wineserver -p >/dev/null 2>&1 || true
wine "$exe" --walk 'X:\' >/dev/null  # the prefix's services up, the mount's caches warm

declare -A seconds=()
for ((run = 0; run < runs; run++)); do
    for way in file-table walk; do
        output="$(wine "$exe" "--$way" 'X:\' | tr -d '\r')"
        grep -q "^method=$way$" <<<"$output" || { echo "not read by $way: $output"; exit 1; }
        seconds[$way]+="$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$output") "
        summary="$(head -1 <<<"$output")"
    done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
table="$(echo "${seconds[file-table]}" | median)"
walk="$(echo "${seconds[walk]}" | median)"
echo "volume: $files files ($summary), $runs runs each, medians"
printf "%-11s %8s\n" way seconds
printf "%-11s %8.3f\n" file-table "$table" walk "$walk"
printf "walk / file-table: %.2f\n" "$(echo "$walk / $table" | bc -l)"
