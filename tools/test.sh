#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them; then builds the cross-thread tests
# with ThreadSanitizer and runs those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
# intercept_tls_get_addr=0: LeakSanitizer's tracer can crash at exit reading a
# stale dynamic-TLS vector after the tests have passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tools/sanitizer/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
# Tests run headless whatever the machine has.
unset DISPLAY WAYLAND_DISPLAY
# With no raster threads of its own, Mesa's software renderer draws on the thread that asks: its threads only
# add wake-ups when every core already runs a test (the plays used about a tenth more CPU with them).
export LP_NUM_THREADS=0

# The builds are the presets of CMakePresets.json. Their debug builds keep line tables only (-g1): that is all a
# sanitizer report needs, and full debug information only made compiling and linking slower.
# Configuring keeps one core busy at most: the ThreadSanitizer build is configured beside the other, its output
# shown once it is done.
mkdir -p build
cmake --preset tsan >build/tsan-configure.log 2>&1 &
tsan_configure=$!
cmake --preset asan --graphviz=build/asan/targets.dot
if ! wait "$tsan_configure"; then
    cat build/tsan-configure.log
    exit 1
fi
cat build/tsan-configure.log
# No library links or includes one above it (seconds, before the long build).
python3 tools/check-layering.py --graph build/asan/targets.dot
# No two sources of one target define the same file-local name, whichever unity batch they land in (seconds).
python3 tools/check-unity-names.py --build build/asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
