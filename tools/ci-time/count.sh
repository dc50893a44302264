#!/usr/bin/env bash
# The tests each sanitizer build runs: its CTest entries and the GoogleTest cases of its test executables.
#   tools/ci-time/count.sh <checkout with build/asan and build/tsan> [cores]
cd "$1" || exit 1
cores=${2:-0,1}
export ASAN_OPTIONS=detect_leaks=0
for preset in asan tsan; do
    entries=$(ctest --preset "$preset" -N 2>/dev/null | sed -n 's/^Total Tests: //p')
    fuzz=$(ctest --preset "$preset" -N 2>/dev/null | grep -c ' fuzz_')
    cases=0 per=""
    for exe in $(find "build/$preset/tests" -name '*_tests' -type f -perm -u+x | sort); do
        n=$(taskset -c "$cores" "$exe" --gtest_list_tests 2>/dev/null | grep -c '^  ')
        cases=$((cases + n)) per="$per $(basename "$exe")=$n"
    done
    echo "$preset: $entries CTest entries ($fuzz fuzz seed runs), $cases GoogleTest cases:$per"
done
