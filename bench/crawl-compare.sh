#!/usr/bin/env bash
# Crawls Debian's PostgreSQL manual (package postgresql-doc-15), served by
# nginx on 127.0.0.1, with bench/crawl (PageDelay 0), wget --spider -r and
# linkchecker, one after the other in the same run, and prints a table of
# requests, distinct addresses, seconds, pages per second and peak memory.
#
#     bench/crawl-compare.sh [build folder]     (default: build)
#
# Requests are counted in nginx's access log, so every tool is measured the
# same way; peak memory is the largest resident size of the tool's process.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
docs=/usr/share/doc/postgresql-doc-15/html
crawl="$build/bench/crawl"

for need in nginx wget linkchecker python3; do
  command -v "$need" >/dev/null || { echo "crawl-compare: $need is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -d "$docs" ] || { echo "crawl-compare: $docs is missing (package postgresql-doc-15)" >&2; exit 1; }
[ -x "$crawl" ] || { echo "crawl-compare: $crawl is missing (build the project first)" >&2; exit 1; }

work="$(mktemp -d)"
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
mkdir -p "$work/logs" "$work/tmp"
# linkchecker drops root privileges to "nobody", so the log must be readable.
chmod 755 "$work" "$work/logs"
cat >"$work/nginx.conf" <<EOF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 256; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log $work/logs/access.log;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  server {
    listen 127.0.0.1:$port;
    root $docs;
    index index.html;
  }
}
EOF
nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 1 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.05
done
start="http://127.0.0.1:$port/index.html"

# Runs a command and prints "seconds peak-KB" (the largest resident size of
# any process it waited for).
measure() {
  python3 - "$@" <<'EOF'
import resource, subprocess, sys, time
began = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seconds = time.monotonic() - began
print(f"{seconds:.3f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
EOF
}

printf '%-12s %9s %9s %9s %9s %12s\n' tool requests addresses seconds pages/s "peak MB"
run() {
  local name="$1"; shift
  : >"$work/logs/access.log"
  read -r seconds peak < <(measure "$@")
  local requests addresses
  requests=$(wc -l <"$work/logs/access.log")
  addresses=$(awk '{print $7}' "$work/logs/access.log" | sort -u | wc -l)
  python3 - "$name" "$requests" "$addresses" "$seconds" "$peak" <<'EOF'
import sys
name, requests, addresses, seconds, peak = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
rate = addresses / seconds if seconds > 0 else 0.0
print(f"{name:<12} {requests:>9} {addresses:>9} {seconds:>9.2f} {rate:>9.1f} {peak / 1024:>12.1f}")
EOF
}

run quorv "$crawl" "$start" --delay 0 --depth 1000 --pages 100000
run wget wget --spider -r -l inf -nv -e robots=on -P "$work/wget" "$start"
run linkchecker linkchecker --no-status -o none --recursion-level=-1 "$start"
