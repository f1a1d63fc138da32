#!/usr/bin/env bash
# bench-scan.sh FOLDER [RUNS=5] [WIDE_FOLDER]: times, with a warm cache and in one run, the full
# scan (bench/core/scan_bench), the bare two-thread walk it is held against
# (bench/core/floor_walk), du, ncdu and gdu, interleaved run by run so that load from elsewhere
# hits every tool alike. Prints, per tool, the median wall time, CPU time (user + system) and
# peak resident memory, and their ratios to the floor; ncdu is also run interactively, where it
# holds its tree (only its memory is comparable then). With WIDE_FOLDER (one directory of many
# files, see make-bench-tree.py --wide) it also compares the scan's cost per file there and in
# FOLDER. BUILD=dir selects another build tree; BASE=dir adds the scan of another build (the one
# before a change, say), run in the same turns.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$1"
runs="${2:-5}"
wide="${3:-}"
build="${BUILD:-$root/build}"
base="${BASE:-}"
[ -x "$build/bench/scan_bench" ] || { echo "build $build first (scripts/build.sh)"; exit 1; }
for tool in du ncdu gdu script bc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --bench)"; exit 1; }
done

tools=(floor ours du ncdu gdu ncdu_tree)
declare -A command=(
  [floor]="$build/bench/floor_walk $folder"
  [ours]="$build/bench/scan_bench $folder"
  [du]="du -sb $folder"
  [ncdu]="ncdu -o /dev/null $folder"
  [gdu]="gdu -n -p -s -a $folder"
)
[ -n "$wide" ] && { tools+=(wide); command[wide]="$build/bench/scan_bench $wide"; }
[ -n "$base" ] && { tools+=(base); command[base]="$base/bench/scan_bench $folder"; }
declare -A times=() cpu=() memory=()
clock=$(mktemp)
trap 'rm -f "$clock"' EXIT

# ncdu keeps its tree only in its browser, which needs a terminal: it gets one from script, and
# a "q" typed ahead that it reads once the scan is over.
run_ncdu_tree() {
  script -qec "/usr/bin/time -f '%e %U %S %M' -o $clock ncdu -0 $folder" /dev/null <<<q >/dev/null
}

du -sb "$folder" ${wide:+"$wide"} >/dev/null  # warm the cache
for ((run = 0; run < runs; run++)); do
  for tool in "${tools[@]}"; do
    if [ "$tool" = ncdu_tree ]; then
      run_ncdu_tree
    else
      output=$(/usr/bin/time -f "%e %U %S %M" -o "$clock" ${command[$tool]} 2>/dev/null)
    fi
    read -r wall user sys kib <"$clock"
    times[$tool]+="$wall "
    cpu[$tool]+="$(echo "$user + $sys" | bc) "
    memory[$tool]+="$(echo "$kib / 1024" | bc -l) "
    case "$tool" in
      ours)
        summary=$(echo "$output" | head -1)
        files=$(echo "$output" | sed -n 's/^files=\([0-9]*\).*/\1/p')
        nodes=$(echo "$output" | sed -n 's/^nodes=\([0-9]*\).*/\1/p')
        ;;
      wide) wide_files=$(echo "$output" | sed -n 's/^files=\([0-9]*\).*/\1/p') ;;
    esac
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
floor=$(echo "${times[floor]}" | median)
floor_cpu=$(echo "${cpu[floor]}" | median)
echo "folder: $folder ($summary, nodes=$nodes), $runs runs each, medians; load now: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(cpu = user + system seconds of all threads: less sensitive to other load on the machine)"
printf "%-9s %8s %8s %8s %8s %9s\n" tool seconds x_floor cpu x_floor peak_mib
for tool in floor ours ${base:+base} du ncdu gdu ncdu_tree; do
  m=$(echo "${times[$tool]}" | median)
  c=$(echo "${cpu[$tool]}" | median)
  printf "%-9s %8.3f %8.2f %8.2f %8.2f %9.1f\n" "$tool" "$m" "$(echo "$m / $floor" | bc -l)" "$c" \
    "$(echo "$c / $floor_cpu" | bc -l)" "$(echo "${memory[$tool]}" | median)"
done
echo "(ncdu: -o /dev/null streams and holds no tree; ncdu_tree: interactive, holds the tree)"
ours_mib=$(echo "${memory[ours]}" | median)
printf "ours: %.1f bytes per node at peak (%s nodes)\n" "$(echo "$ours_mib * 1048576 / $nodes" | bc -l)" "$nodes"
if [ -n "$wide" ]; then
  ours=$(echo "${times[ours]}" | median)
  w=$(echo "${times[wide]}" | median)
  printf "wide folder: %s files in %.3f s; cost per file %.2fx that of FOLDER\n" "$wide_files" "$w" \
    "$(echo "($w / $wide_files) / ($ours / $files)" | bc -l)"
fi
