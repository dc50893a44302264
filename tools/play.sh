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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_BUILD_TESTS=OFF >/dev/null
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

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The shipped settings' own id and key: the server expects what the game sends.
shipped="$build/app/services.json"
setting() { sed -n "s/^ *\"$1\": \"\([^\"]*\)\".*/\1/p" "$shipped"; }
"$build/tools/content-server/content-server" --root "$build/fixtures/content" --port 0 --port-file "$work/port" \
    --app-id "$(setting backendApplicationId)" --rest-key "$(setting backendRestKey)" 2>"$work/content-server.log" &
server_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$work/port" ]]; then
    echo "play.sh: the content server did not start:" >&2
    cat "$work/content-server.log" >&2
    exit 1
fi
# Plain http is accepted for a loopback address only.
sed -e "s|\"contentBaseUrl\": \"[^\"]*\"|\"contentBaseUrl\": \"http://127.0.0.1:$(cat "$work/port")\"|" \
    -e 's|"contentCertificatePin": "[^"]*"|"contentCertificatePin": ""|' "$shipped" >"$work/services.json"
echo "play.sh: content server on 127.0.0.1:$(cat "$work/port")" >&2
status=0
"$build/app/game" --services "$work/services.json" "$@" || status=$?
exit "$status"
