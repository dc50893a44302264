#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the
# game (see `game --help`); with no display it runs headless.
#
# The game starts by asking its content server for new content: this script
# runs the local content server over the generated content tree on a free
# loopback port and hands the game a services settings file pointing at it,
# unless the caller gives --services.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build=build/release
cmake --preset release >/dev/null
cmake --build "$build" -j "$(nproc)" --target game content-server content_table_fixtures

# Without a display the game draws off-screen and shows nothing: say so, and
# how to see it, unless the caller chose a mode already.
wants_services=true
wants_mode=false
for arg in "$@"; do
    case "$arg" in
    --headless | --window | --screenshot | --frames | --help) wants_mode=true ;;
    --services) wants_services=false ;;
    esac
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "$wants_mode" == false ]]; then
    cat >&2 <<'NOTE'
play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the game runs headless, drawing off-screen,
and keeps running until you stop it (Ctrl-C). To see it:
  - a window: run from a desktop session, or under a virtual X server:
      xvfb-run -s "-screen 0 1280x1280x24" tools/play.sh --window
  - a screenshot: tools/play.sh --frames 120 --screenshot shot.png
NOTE
fi

if [[ "$wants_services" == false ]]; then
    exec "$build/app/game" "$@"
fi

source tools/lib/content-server.sh
work=$(mktemp -d)
cleanup() {
    stop_content_server
    rm -rf "$work"
}
trap cleanup EXIT

start_content_server "$build" "$build/fixtures/content" "$work"
write_services "$build" "$work/services.json"
echo "play.sh: content server on 127.0.0.1:$server_port" >&2
status=0
"$build/app/game" --services "$work/services.json" "$@" || status=$?
exit "$status"
