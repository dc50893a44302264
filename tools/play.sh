#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the
# game (see `game --help`); with no display it runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target game
exec build/release/app/game "$@"
