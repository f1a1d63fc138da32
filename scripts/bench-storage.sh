#!/usr/bin/env bash
# bench-storage.sh slow|cold FOLDER [RUNS=3]: times scans where the storage, not the processor,
# is the limit, taking turns run by run so that load from elsewhere hits every tool alike: the
# bare walk (bench/core/floor_walk) with 2, 16 and 64 threads, our scan as it runs by default
# and with 16 threads, gdu and ncdu.
#   slow  FOLDER seen through the slow file system (bench/slow_fs), which adds DELAY_US
#         microseconds (default 1000) to every lookup, attribute read and directory read, with
#         the kernel's caching of names and attributes off: a file server's round trips
#   cold  FOLDER itself, with the page cache dropped before each run (root only): a disk just
#         after boot
# Prints per tool the median wall time, CPU time (user + system) and peak resident memory, then
# the ratios the scan is held to: against the bare walk with 64 threads (slow), against the
# better of the bare walk with 2 and with 16 threads (cold). BUILD=dir selects the build tree;
# BASE=dir adds the scans of another build of the same benchmarks (the one before a change, say),
# measured in the same turns. Exits with 77 when the mode cannot run here, saying why.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-}"
folder="${2:-}"
runs="${3:-3}"
build="${BUILD:-$root/build}"
base="${BASE:-}"
delay="${DELAY_US:-1000}"
if [[ "$mode" != slow && "$mode" != cold ]] || [ -z "$folder" ]; then
  echo "usage: bench-storage.sh slow|cold FOLDER [RUNS]" >&2
  exit 2
fi
for program in "$build/bench/scan_bench" "$build/bench/floor_walk" ${base:+"$base/bench/scan_bench"}; do
  [ -x "$program" ] || { echo "$program is missing: build first (scripts/build.sh release)"; exit 1; }
done
for tool in ncdu gdu bc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --bench)"; exit 1; }
done

scanned="$folder"
mount_point=""
unmount() {
  [ -n "$mount_point" ] || return 0
  umount "$mount_point" 2>/dev/null || fusermount3 -u "$mount_point" 2>/dev/null || true
  rmdir "$mount_point" 2>/dev/null || true
}
trap unmount EXIT
if [ "$mode" = slow ]; then
  slow_fs="$build/bench/slow_fs/slow_fs"
  [ -x "$slow_fs" ] || { echo "no slow file system in $build (libfuse3-dev missing when it was configured?)"; exit 77; }
  [ -r /dev/fuse ] && [ -w /dev/fuse ] || { echo "/dev/fuse cannot be used here: no slow file system"; exit 77; }
  mount_point="$(mktemp -d "${TMPDIR:-/tmp}/tarvok-slow.XXXXXX")"
  "$slow_fs" "$folder" "$mount_point" "$delay" || { echo "the slow file system could not be mounted"; exit 77; }
  scanned="$mount_point"
  prepare() { :; }
else
  [ "$(id -u)" -eq 0 ] || { echo "dropping the page cache takes root: cold runs skipped"; exit 77; }
  prepare() { sync; echo 3 >/proc/sys/vm/drop_caches; }
fi

tools=(floor2 floor16 floor64 ours ours16)
declare -A command=(
  [floor2]="$build/bench/floor_walk $scanned 2"
  [floor16]="$build/bench/floor_walk $scanned 16"
  [floor64]="$build/bench/floor_walk $scanned 64"
  [ours]="$build/bench/scan_bench $scanned"
  [ours16]="$build/bench/scan_bench $scanned 16"
  [gdu]="gdu -n -p -s -a $scanned"
  [ncdu]="ncdu -o /dev/null $scanned"
)
if [ -n "$base" ]; then
  tools+=(base base16)
  command[base]="$base/bench/scan_bench $scanned"
  command[base16]="$base/bench/scan_bench $scanned 16"
fi
tools+=(gdu ncdu)
declare -A times=() cpu=() memory=() files=()
clock=$(mktemp)
trap 'rm -f "$clock"; unmount' EXIT

echo "$mode storage: $folder${mount_point:+ through the slow file system, $delay us per call}," \
  "$runs runs each; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((run = 0; run < runs; run++)); do
  for tool in "${tools[@]}"; do
    prepare
    output=$(/usr/bin/time -f "%e %U %S %M" -o "$clock" ${command[$tool]} 2>/dev/null)
    read -r wall user sys kib <"$clock"
    times[$tool]+="$wall "
    cpu[$tool]+="$(echo "$user + $sys" | bc) "
    memory[$tool]+="$(echo "$kib / 1024" | bc -l) "
    files[$tool]="$(echo "$output" | sed -n 's/^files=\([0-9]*\).*/\1/p')"
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg) (2 cores: figures above 2 mean others ran too)"
printf "%-8s %8s %8s %9s %8s\n" tool seconds cpu peak_mib files
declare -A wall=()
for tool in "${tools[@]}"; do
  wall[$tool]=$(echo "${times[$tool]}" | median)
  printf "%-8s %8.2f %8.2f %9.1f %8s\n" "$tool" "${wall[$tool]}" "$(echo "${cpu[$tool]}" | median)" \
    "$(echo "${memory[$tool]}" | median)" "${files[$tool]:--}"
done
if [ "$mode" = slow ]; then
  floor=${wall[floor64]}
  label="the bare walk with 64 threads"
else
  floor=$(echo "if (${wall[floor2]} < ${wall[floor16]}) ${wall[floor2]} else ${wall[floor16]}" | bc -l)
  label="the better of the bare walk with 2 and 16 threads"
fi
for tool in ours ${base:+base}; do
  printf "%s: %.2fx %s\n" "$tool" "$(echo "${wall[$tool]} / $floor" | bc -l)" "$label"
done
