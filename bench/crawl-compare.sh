#!/usr/bin/env bash
# Crawls sites served by nginx on 127.0.0.1 with bench/crawl (PageDelay 0,
# with 1 and with 4 download threads) beside wget --spider -r, several runs
# each in alternating order, and prints per site the median seconds, pages
# per second and peak memory of each, with the crawl's time as a ratio of
# wget's.
#
#     bench/crawl-compare.sh [--runs N] [--sizes "1000 10000 ..."] [--threads "1 4"]
#                            [--no-postgres] [--linkchecker] [--check] [--sites FOLDER] [build folder]
#
# --check adds runs of the whole page check (bench/crawl --check: rules,
# markup validation, scripts) beside the links-only ones; linkchecker runs
# with its request rate lifted (the server names it in a LinkChecker header,
# as it asks before going past 10 requests a second).
#
# --sites keeps the synthetic sites in the folder for later runs (they are
# made only when missing); without it they are made afresh and removed.
#
# The sites are synthetic ones of the sizes given (bench/make-site.py: ~6 KB
# pages with ~35 links, 1 % broken) and Debian's PostgreSQL manual (package
# postgresql-doc-15). Requests are counted in nginx's access log, so every
# tool is measured the same way; peak memory is the largest resident size of
# the tool's process.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runs=3
sizes="1000 10000 50000 100000"
threads="1 4"
postgres=1
linkchecker=0
check=0
sites=""
build="$here/../build"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --no-postgres) postgres=0; shift ;;
    --linkchecker) linkchecker=1; shift ;;
    --check) check=1; shift ;;
    --sites) sites="$2"; shift 2 ;;
    -*) echo "crawl-compare: unknown option $1" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
docs=/usr/share/doc/postgresql-doc-15/html
crawl="$build/bench/crawl"

for need in nginx wget python3; do
  command -v "$need" >/dev/null || { echo "crawl-compare: $need is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ "$linkchecker" = 0 ] || command -v linkchecker >/dev/null || { echo "crawl-compare: linkchecker is missing" >&2; exit 1; }
[ "$postgres" = 0 ] || [ -d "$docs" ] || { echo "crawl-compare: $docs is missing (package postgresql-doc-15)" >&2; exit 1; }
[ -x "$crawl" ] || { echo "crawl-compare: $crawl is missing (build the project first)" >&2; exit 1; }

work="$(mktemp -d)"
nginx_pid=""
stop_nginx() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  nginx_pid=""
}
cleanup() {
  stop_nginx
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/logs" "$work/tmp"
printf '[checking]\nmaxrequestspersecond=1000\n' >"$work/linkcheckerrc"
# linkchecker drops root privileges to "nobody", so the log must be readable.
chmod 755 "$work" "$work/logs"

# Serves the folder on a free loopback port; sets $start.
serve() {
  local root="$1" port
  stop_nginx
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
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
    root $root;
    index index.html;
    add_header LinkChecker quorv-bench;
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
}

# Runs a command and appends "name seconds peak-KB requests addresses" to the
# results file of the site.
measure() {
  local name="$1" results="$2"; shift 2
  : >"$work/logs/access.log"
  rm -rf "$work/wget"
  local seconds peak
  read -r seconds peak < <(python3 - "$@" <<'EOF'
import resource, subprocess, sys, time
began = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seconds = time.monotonic() - began
print(f"{seconds:.3f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
EOF
)
  local requests addresses
  requests=$(wc -l <"$work/logs/access.log")
  addresses=$(awk '{print $7}' "$work/logs/access.log" | sort -u | wc -l)
  echo "$name $seconds $peak $requests $addresses" >>"$results"
}

# Prints the medians of every tool of a site and the crawl's time against wget's.
report() {
  python3 - "$1" "$2" <<'EOF'
import statistics, sys
site, path = sys.argv[1], sys.argv[2]
rows = {}
for line in open(path):
    name, seconds, peak, requests, addresses = line.split()
    rows.setdefault(name, []).append((float(seconds), int(peak), int(requests), int(addresses)))
base = statistics.median(r[0] for r in rows["wget"]) if "wget" in rows else None
print(f"\n{site}")
print(f"  {'tool':<12} {'runs':>4} {'requests':>9} {'addresses':>9} {'seconds':>9} {'pages/s':>9} {'peak MB':>8} {'x wget':>7}")
for name, runs in rows.items():
    seconds = statistics.median(r[0] for r in runs)
    peak = statistics.median(r[1] for r in runs) / 1024
    requests = int(statistics.median(r[2] for r in runs))
    addresses = int(statistics.median(r[3] for r in runs))
    rate = addresses / seconds if seconds > 0 else 0.0
    ratio = f"{seconds / base:7.2f}" if base else "      -"
    print(f"  {name:<12} {len(runs):>4} {requests:>9} {addresses:>9} {seconds:>9.2f} {rate:>9.1f} {peak:>8.1f} {ratio}")
EOF
}

# Crawls one site with every tool, the runs alternating between the tools.
compare() {
  local site="$1" root="$2" results="$work/results-$1"
  : >"$results"
  serve "$root"
  for run in $(seq 1 "$runs"); do
    for n in $threads; do
      measure "quorv-t$n" "$results" "$crawl" "$start" --delay 0 --depth 1000000 --pages 1000000 --threads "$n"
      if [ "$check" = 1 ]; then
        measure "check-t$n" "$results" "$crawl" "$start" --delay 0 --depth 1000000 --pages 1000000 --threads "$n" --check
      fi
    done
    measure wget "$results" wget --spider -r -l inf -nv -e robots=on -P "$work/wget" "$start"
    if [ "$linkchecker" = 1 ]; then
      measure linkchecker "$results" linkchecker -f "$work/linkcheckerrc" --no-status -o none --recursion-level=-1 "$start"
    fi
  done
  report "$site" "$results"
}

for size in $sizes; do
  if [ -n "$sites" ]; then
    root="$sites/synthetic-$size"
    [ -f "$root/index.html" ] || python3 "$here/make-site.py" "$root" "$size"
  else
    root="$work/site"
    rm -rf "$root"
    python3 "$here/make-site.py" "$root" "$size"
  fi
  chmod -R a+rX "$root"
  compare "synthetic-$size" "$root"
done
rm -rf "$work/site"
if [ "$postgres" = 1 ]; then
  compare postgresql-doc-15 "$docs"
fi
