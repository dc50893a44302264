#!/usr/bin/env bash
# Times .ci/run from a fresh clone, as CI runs it: no compiler cache, on the given cores.
#   tools/ci-time/run.sh <repository> <commit> <clone folder> [cores, default 0,1]
# Every output line is stamped with the seconds since the start, into <clone folder>.log; then
# report.py splits that log into its phases and lists the slowest test entries and compile units.
set -uo pipefail
src=$1 rev=$2 dir=$3 cores=${4:-0,1}
here=$(cd "$(dirname "$0")" && pwd)
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_MAXSIZE
rm -rf "$dir"
git clone -q "$src" "$dir" && git -C "$dir" checkout -q "$rev" || exit 1
start=$(date +%s.%N)
(cd "$dir" && CI=true taskset -c "$cores" bash .ci/run 2>&1; echo "EXIT $?") | while IFS= read -r line; do
    printf '%8.1f %s\n' "$(echo "$(date +%s.%N) - $start" | bc)" "$line"
done >"$dir.log"
python3 "$here/report.py" "$dir.log" "$dir"
bash "$here/count.sh" "$dir" "$cores"
