#!/usr/bin/env bash
# fuzz.sh [DIR] [cmake options...]: builds the fuzz targets (fuzz/) from the fuzz preset (Debian's
# clang, libFuzzer, ASan and UBSan) into DIR (default build-fuzz), then runs each for FUZZ_SECONDS
# (default 8) from its seeds in fuzz/corpus/<target>, one after the other, and prints each
# one's executions per second. Any finding (a crash, a sanitizer report, a broken property, a
# hang) fails the run; the input that caused it is kept in DIR/findings/<target>/ and the
# target's output in DIR/logs/<target>.log. Inputs that reach new code are kept in
# DIR/corpus/<target>/ for the next run, never among the seeds in the repository.
#
# To replay one finding: DIR/fuzz/fuzz_<target> DIR/findings/<target>/<file>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(realpath -m "${1:-$root/build-fuzz}")"
[ $# -gt 0 ] && shift
seconds="${FUZZ_SECONDS:-8}"

TARGET=tarvok_fuzzers "$root/scripts/build.sh" fuzz "$dir" "$@"

targets=()
for seeds in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
failed=()
printf '%-12s %12s %10s %s\n' target executions exec/s result
for target in "${targets[@]}"; do
    mkdir -p "$dir/corpus/$target" "$dir/findings/$target" "$dir/logs"
    log="$dir/logs/$target.log"
    status=0
    # Leaks are findings too; -timeout makes a hang one.
    ASAN_OPTIONS=detect_leaks=1 "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target/" \
        "$dir/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    if [ "$status" -eq 0 ]; then
        result=ok
    else
        result="FINDING (exit $status, see $log)"
        failed+=("$target")
    fi
    printf '%-12s %12s %10s %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
    for target in "${failed[@]}"; do
        echo "== $target"
        grep -E -A1 'property broken|runtime error|ERROR: (Address|Leak|libFuzzer)|SUMMARY' \
            "$dir/logs/$target.log" | grep -v '^    #' | head -20
    done
    echo "fuzzing found faults in: ${failed[*]}"
    exit 1
fi
echo "No findings."
