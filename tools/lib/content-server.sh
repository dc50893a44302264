# shellcheck shell=bash
# Sourced by tools/play.sh and tools/full-play.sh: the local content server over a content tree, and a copy of
# the shipped services settings pointed at it.

# start_content_server BUILD ROOT WORK: starts the server over ROOT on a free loopback port, with the shipped
# settings' own id and key (the server expects what the game sends); sets server_pid and server_port. The
# caller's EXIT trap stops it (stop_content_server).
start_content_server() {
    local build=$1 root=$2 work=$3
    local shipped="$build/app/services.json"
    "$build/tools/content-server/content-server" --root "$root" --port 0 --port-file "$work/port" \
        --app-id "$(shipped_setting "$shipped" backendApplicationId)" \
        --rest-key "$(shipped_setting "$shipped" backendRestKey)" \
        --pages "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/content-server/pages" 2>"$work/content-server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/port" ]] && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ ! -s "$work/port" ]]; then
        echo "$(basename "$0"): the content server did not start:" >&2
        cat "$work/content-server.log" >&2
        return 1
    fi
    server_port=$(cat "$work/port")
}

stop_content_server() {
    if [[ -n "${server_pid:-}" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}

shipped_setting() { sed -n "s/^ *\"$2\": \"\([^\"]*\)\".*/\1/p" "$1"; }

# write_services BUILD OUT [STORE_OUTCOME]: the shipped services settings pointed at the running server over
# plain http (accepted for a loopback address only), the web pages the game links to included, the local
# store answering STORE_OUTCOME when given.
write_services() {
    local build=$1 out=$2 outcome=${3:-}
    local base="http://127.0.0.1:$server_port"
    local edits=(-e "s|\"contentBaseUrl\": \"[^\"]*\"|\"contentBaseUrl\": \"$base\"|"
        -e "s|\"makerHomepageUrl\": \"http://127.0.0.1/|\"makerHomepageUrl\": \"$base/|"
        -e "s|\"recommendAppsUrl\": \"http://127.0.0.1/|\"recommendAppsUrl\": \"$base/|"
        -e 's|"contentCertificatePin": "[^"]*"|"contentCertificatePin": ""|')
    if [[ -n "$outcome" ]]; then
        edits+=(-e "s|\"storeOutcome\": \"[^\"]*\"|\"storeOutcome\": \"$outcome\"|")
    fi
    sed "${edits[@]}" "$build/app/services.json" >"$out"
}
