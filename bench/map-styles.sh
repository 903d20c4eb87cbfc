#!/usr/bin/env bash
# Serves Debian's PostgreSQL manual (package postgresql-doc-15) on 127.0.0.1
# and runs MapStylesBench on it: drawing time and SVG size per drawn style.
#
#     bench/map-styles.sh [build folder] [MapStylesBench options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
manual=/usr/share/doc/postgresql-doc-15/html
[ -d "$manual" ] || { echo "postgresql-doc-15 is not installed" >&2; exit 1; }
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$manual" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
# Wait until the server takes connections.
for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
"$build/bench/MapStylesBench" "http://127.0.0.1:$port/index.html" "$@"
