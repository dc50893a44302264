#!/usr/bin/env bash
# Runs the checks of .clang-tidy over every source of a configured build (default build/asan, as tools/test.sh
# makes it; its compile_commands.json names the sources, the test sources through their unity files).
#
#   bash tools/clang-tidy.sh [build folder] [jobs]
#
# Exits non-zero when a check finds something. About four CPU-seconds a source: minutes, not part of .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
jobs=${2:-$(nproc)}
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "clang-tidy.sh: $build/compile_commands.json is missing; configure that build first" >&2
    exit 2
fi
# The generated sources must exist before they can be read.
cmake --build "$build" --target engine_ui_bar_images >/dev/null
# The build compiles with GCC: its own warning options mean nothing to clang.
args=(-quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option
    -extra-arg=-Wno-unused-command-line-argument)
status=0
run-clang-tidy "${args[@]}" '^(?!.*/tests/).*$' || status=1
# The tests read moved-from objects on purpose (what a move leaves behind is part of what they check).
run-clang-tidy "${args[@]}" -checks=-bugprone-use-after-move '/tests/' || status=1
exit $status
