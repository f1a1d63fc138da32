#!/usr/bin/env bash
# bench-scan.sh FOLDER [RUNS=5] [WIDE_FOLDER]: times, with a warm cache and in one run, the full
# scan (bench/core/scan_bench), the bare two-thread walk it is held against
# (bench/core/floor_walk), du, ncdu and gdu; prints the medians, their ratios to the floor and
# the scan's median peak memory. With WIDE_FOLDER (one directory of many files, see
# make-bench-tree.py --wide) it also compares the scan's cost per file there and in FOLDER.
# BUILD=dir selects another build tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
runs="${2:-5}"
wide="${3:-}"
build="${BUILD:-$root/build}"
[ -x "$build/bench/scan_bench" ] || { echo "build $build first (scripts/build.sh)"; exit 1; }

tools=(floor ours du ncdu gdu)
declare -A command=(
  [floor]="$build/bench/floor_walk $folder"
  [ours]="$build/bench/scan_bench $folder"
  [du]="du -sb $folder"
  [ncdu]="ncdu -o /dev/null $folder"
  [gdu]="gdu -n -p -s -a $folder"
)
[ -n "$wide" ] && { tools+=(wide); command[wide]="$build/bench/scan_bench $wide"; }
declare -A times=() cpu=()
clock=$(mktemp)
trap 'rm -f "$clock"' EXIT
memory=()

du -sb "$folder" ${wide:+"$wide"} >/dev/null  # warm the cache
for ((run = 0; run < runs; run++)); do
  for tool in "${tools[@]}"; do  # interleaved, so load changes hit every tool alike
    output=$(/usr/bin/time -f "%e %U %S" -o "$clock" ${command[$tool]} 2>/dev/null)
    read -r wall user sys <"$clock"
    times[$tool]+="$wall "
    cpu[$tool]+="$(echo "$user + $sys" | bc) "
    [ "$tool" = wide ] && wide_files=$(echo "$output" | sed -n 's/^files=\([0-9]*\).*/\1/p')
    if [ "$tool" = ours ]; then
      memory+=("$(echo "$output" | sed -n 's/^peak_rss_mib=//p')")
      summary=$(echo "$output" | head -1)
      files=$(echo "$output" | sed -n 's/^files=\([0-9]*\).*/\1/p')
    fi
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
floor=$(echo "${times[floor]}" | median)
floor_cpu=$(echo "${cpu[floor]}" | median)
echo "folder: $folder ($summary), $runs runs each, medians"
echo "(cpu = user + system seconds of all threads: less sensitive to other load on the machine)"
printf "%-6s %8s %8s %8s %8s\n" tool seconds x_floor cpu x_floor
for tool in floor ours du ncdu gdu; do
  m=$(echo "${times[$tool]}" | median)
  c=$(echo "${cpu[$tool]}" | median)
  printf "%-6s %8.3f %8.2f %8.2f %8.2f\n" "$tool" "$m" "$(echo "$m / $floor" | bc -l)" "$c" \
    "$(echo "$c / $floor_cpu" | bc -l)"
done
echo "ours peak memory (MiB, median): $(echo "${memory[*]}" | median)"
if [ -n "$wide" ]; then
  ours=$(echo "${times[ours]}" | median)
  w=$(echo "${times[wide]}" | median)
  printf "wide folder: %s files in %.3f s; cost per file %.2fx that of FOLDER\n" "$wide_files" "$w" \
    "$(echo "($w / $wide_files) / ($ours / $files)" | bc -l)"
fi
