#!/usr/bin/env bash
# compare-frame-bench.sh A B [ROUNDS [ARGS...]]: runs two frame_bench programs (two builds of the
# window, say before and after a change; or two window_bench programs, on a display) in turn,
# ROUNDS times each (default 5), with ARGS, and prints per case the median of each program's
# medians and their ratio B/A. Taking turns shares out whatever else the machine is doing
# between the two, so the ratio holds on a busy machine too.
set -euo pipefail
a="$1" b="$2" rounds="${3:-5}"
shift $(($# < 3 ? $# : 3))
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < rounds; ++i)); do
    "$a" "$@" >"$out/a.$i"
    "$b" "$@" >"$out/b.$i"
done
python3 - "$out" "$rounds" <<'PY'
import re, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def medians(side):
    cases = {}
    for i in range(rounds):
        for line in open(f"{out}/{side}.{i}"):
            m = re.match(r"case=(\S+) ms_median=(\S+)", line)
            if m:
                cases.setdefault(m.group(1), []).append(float(m.group(2)))
    return {k: statistics.median(v) for k, v in cases.items()}
a, b = medians("a"), medians("b")
print(f"{'case':44} {'A ms':>10} {'B ms':>10} {'B/A':>7}")
for case in a:
    if case in b:
        ratio = b[case] / a[case] if a[case] > 0 else float("nan")
        print(f"{case:44} {a[case]:10.3f} {b[case]:10.3f} {ratio:7.2f}")
PY
