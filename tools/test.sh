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

# Line tables are all a sanitizer report needs: full debug information only
# made compiling and linking slower.
debug_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=address \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${debug_flags[@]}" --graphviz=build/asan/targets.dot
# No library links or includes one above it (seconds, before the long build).
python3 tools/check-layering.py --graph build/asan/targets.dot
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 300)

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=thread \
    -DENGINE_THREAD_TESTS_ONLY=ON -DENGINE_BUILD_GAME=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${debug_flags[@]}"
cmake --build build/tsan -j "$jobs" --target all_tests
(cd build/tsan && ctest --output-on-failure -j "$jobs" -L threads --timeout 300)
