#!/bin/bash
# Instructions per node (per pop) of every case of bench/NodeWalks.bench.cpp, counted by callgrind over the
# timed walks only (the functions named measured..., toggled on at their entry and off at their exit), divided
# by iterations x the case's "per_iter" counter (nodes, or pops).
#
#   tools/bench/node-walks.sh TREE [FILTER]
#     TREE    a source tree holding bench/NodeWalks.bench.cpp and its line in bench/CMakeLists.txt
#     FILTER  a --benchmark_filter regex (default: every case)
# Env: JOBS (build jobs, 3), OUT (directory for the callgrind files and logs, a new temporary one by default).
# Prints one line per case: case, iterations, items per iteration, collected Ir, Ir per item.
set -euo pipefail

tree=$(cd "${1:?usage: node-walks.sh TREE [FILTER]}" && pwd)
filter=${2:-.}
jobs=${JOBS:-3}
out=${OUT:-$(mktemp -d /tmp/bench-walks.XXXXXX)}
mkdir -p "$out"

if ! command -v valgrind >/dev/null; then
    apt-get update -qq && apt-get install -y -qq valgrind >/dev/null
fi

cd "$tree"
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >"$out/configure.log"
cmake --build --preset bench -j "$jobs" --target node_walks_bench >"$out/build.log"
bin=$tree/build/bench/bench/node_walks_bench

echo "# $tree @ $(git -C "$tree" rev-parse --short HEAD)$(git -C "$tree" diff --quiet HEAD -- engine || echo ' +local engine changes')"
printf '%-48s %6s %8s %16s %12s\n' case iters per_iter Ir Ir/item
"$bin" --benchmark_list_tests --benchmark_filter="$filter" | while read -r name; do
    tag=${name//[^A-Za-z0-9]/_}
    # min_time 0: one iteration, unless the case fixes its count.
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measured*' \
        --callgrind-out-file="$out/$tag.callgrind" \
        "$bin" --benchmark_filter="^${name}\$" --benchmark_min_time=0 --benchmark_format=json \
        >"$out/$tag.json" 2>"$out/$tag.log"
    ir=$(awk '/^summary:/ { print $2 }' "$out/$tag.callgrind")
    python3 - "$out/$tag.json" "$name" "$ir" <<'EOF'
import json, sys
path, name, ir = sys.argv[1], sys.argv[2], int(sys.argv[3])
run = json.load(open(path))["benchmarks"][0]
if run.get("error_occurred"):
    sys.exit(f"{name}: {run.get('error_message')}")
iters, per = int(run["iterations"]), int(run["per_iter"])
print(f"{name:<48} {iters:>6} {per:>8} {ir:>16,} {ir / (iters * per):>12,.1f}")
EOF
done
echo "# callgrind files and logs: $out"
