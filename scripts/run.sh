#!/usr/bin/env bash
# Sets everything up, builds the project and runs the program.
#
# With no arguments it opens the desktop program where there is a display.
# Without one it scans a real site: Debian's PostgreSQL manual (postgresql-doc-15),
# or the repository's sample site where the manual is not installed, served
# on 127.0.0.1 by a small server this script starts and stops. The program
# prints its progress and a summary and saves the report, with its map
# folder beside it, in build/reports/. Arguments go to the program instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
program="$root/build/UserInterface/quorv"
if [ $# -gt 0 ]; then
    exec "$program" "$@"
fi
# Where there is a display, the desktop program.
desktop="$root/build/UserInterface/quorv-desktop"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$desktop" ]; then
    exec "$desktop"
fi

site=/usr/share/doc/postgresql-doc-15/html
name=postgresql-manual
if [ ! -f "$site/index.html" ]; then
    site="$root/tests/Crawl/data/site"
    name=sample-site
fi
reports="$root/build/reports"
mkdir -p "$reports"

work="$(mktemp -d)"
python3 "$root/scripts/serve-site.py" "$site" "$work/port" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
until [ -s "$work/port" ]; do
    kill -0 "$server" 2>/dev/null || { echo "run.sh: the site server did not start" >&2; exit 1; }
    sleep 0.1
done
echo "Serving $site on http://127.0.0.1:$(cat "$work/port")/"
"$program" -scan "http://127.0.0.1:$(cat "$work/port")/index.html" -report "$reports/$name.site"
