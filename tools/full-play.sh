#!/usr/bin/env bash
# The whole game in one command: installs what is missing, builds, serves the content the whole-game play is
# written against (tests/play/full.play) from the local content server, plays it headless from a first launch,
# and leaves its screenshots and a contact sheet of them in a folder it prints.
#
#   bash tools/full-play.sh [sd|hd] [OUT]     sd: 320x480 (the default), hd: 640x1136; OUT: a new folder
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-sd}
case "$size" in
sd) profile=320x480 ;;
hd) profile=640x1136 ;;
*)
    echo "usage: tools/full-play.sh [sd|hd] [OUT]" >&2
    exit 2
    ;;
esac
out=$(realpath -m "${2:-full-play-$size}")
if [[ -e "$out" ]]; then
    echo "full-play.sh: $out exists; name a new folder" >&2
    exit 2
fi

bash tools/install-deps.sh
build=build/release
cmake --preset release >/dev/null
cmake --build "$build" -j "$(nproc)" --target game content-server content_table_fixtures full-play-kit

source tools/lib/content-server.sh
work=$(mktemp -d)
cleanup() {
    stop_content_server
    rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/full-play/full-play-kit" content "$build/fixtures/content" "$work/content"
start_content_server "$build" "$work/content" "$work"
# The play buys in the shop: the local store says yes.
write_services "$build" "$work/services.json" purchased

echo "full-play.sh: playing the whole game ($size, $profile) into $out; a few minutes" >&2
# The seed and the local time the play's own test uses: the same play, the same screens.
"$build/app/game" --script tests/play/full.play --out "$out" --services "$work/services.json" --seed 44 \
    --profile "$profile" --local-time 2030-04-01T09:00 --headless
shopt -s nullglob
shots=("$out"/*.png)
"$build/tools/full-play/full-play-kit" sheet "$out/contact-sheet.png" "${shots[@]}"
echo "full-play.sh: ${#shots[@]} screenshots and contact-sheet.png in $out"
