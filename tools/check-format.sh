#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it (.clang-format), naming the files.
# Fix a drift with `git clang-format` on the change that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
drift=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$jobs" -n 50 clang-format --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n "$drift" ]]; then
    echo "check-format: these files drift from .clang-format (fix with git clang-format):" >&2
    echo "$drift" | sed 's/^/  /' >&2
    exit 1
fi
