#!/usr/bin/env bash
# compare-frame-bench.sh A B [ROUNDS [ARGS...]]: runs two frame_bench programs (two builds of the
# window, say before and after a change; or two window_bench programs, on a display) in turn,
# ROUNDS times each (default 5), with ARGS, and prints per case the median of each program's
# medians and their ratio B/A, then the median of their maxima; window_bench's "<dir>: shown after N frames, M ms" counts as case
# <dir>_shown with M as its figure. Taking turns shares out whatever else the machine is doing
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
    cases, maxima = {}, {}
    for i in range(rounds):
        for line in open(f"{out}/{side}.{i}"):
            m = re.match(r"case=(\S+) ms_median=(\S+) ms_max=(\S+)", line)
            if m:
                cases.setdefault(m.group(1), []).append(float(m.group(2)))
                maxima.setdefault(m.group(1), []).append(float(m.group(3)))
            m = re.match(r"(\S+): shown after \d+ frames, (\S+) ms", line)
            if m:
                cases.setdefault(m.group(1) + "_shown", []).append(float(m.group(2)))
    middle = lambda d: {k: statistics.median(v) for k, v in d.items()}
    return middle(cases), middle(maxima)
(a, a_max), (b, b_max) = medians("a"), medians("b")
print(f"{'case':40} {'A ms':>10} {'B ms':>10} {'B/A':>7} {'A max':>10} {'B max':>10}")
for case in a:
    if case in b:
        ratio = b[case] / a[case] if a[case] > 0 else float("nan")
        most = f"{a_max[case]:10.3f} {b_max[case]:10.3f}" if case in a_max and case in b_max else ""
        print(f"{case:40} {a[case]:10.3f} {b[case]:10.3f} {ratio:7.2f} {most}")
PY
