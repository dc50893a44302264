#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the
# game (see `game --help`); with no display it runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target game

# Without a display the game draws off-screen and shows nothing: say so, and
# how to see it, unless the caller chose a mode already.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    wants_mode=false
    for arg in "$@"; do
        case "$arg" in
        --headless | --window | --screenshot | --frames | --help) wants_mode=true ;;
        esac
    done
    if [[ "$wants_mode" == false ]]; then
        cat >&2 <<'NOTE'
play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the game runs headless, drawing off-screen,
and keeps running until you stop it (Ctrl-C). To see it:
  - a window: run from a desktop session, or under a virtual X server:
      xvfb-run -s "-screen 0 1280x1280x24" tools/play.sh --window
  - a screenshot: tools/play.sh --frames 120 --screenshot shot.png
NOTE
    fi
fi
exec build/release/app/game "$@"
