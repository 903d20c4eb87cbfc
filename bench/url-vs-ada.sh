#!/usr/bin/env bash
# URL parsing beside ada in one run, on the same links with the same bases:
# the engine's parser (UrlParserBench) and ada, the URL parser Node.js
# carries, called from a small add-on (bench/ada/NodeAdaBench.cpp) that this
# script builds into the build folder. Prints the machine's load first, as
# both figures move with it. Both count processor time, and the fastest of
# their rounds.
# Usage: bench/url-vs-ada.sh [build-dir]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
bash "$root/bench/extract-links.sh"
links="$root/bench/data/postgresql-links.tsv"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if command -v node >/dev/null; then
    addon="$build/bench/NodeAdaBench.node"
    mkdir -p "$(dirname "$addon")"
    if [ ! "$addon" -nt "$root/bench/ada/NodeAdaBench.cpp" ]; then
        c++ -std=c++20 -O2 -shared -fPIC -o "$addon" "$root/bench/ada/NodeAdaBench.cpp"
    fi
    echo "ada $(node -p process.versions.ada) (Node.js $(node --version)):"
    QUORV_LINKS="$links" node -e "process.dlopen({exports: {}}, process.argv[1])" "$addon"
else
    echo "url-vs-ada: node not found; ada is not timed" >&2
fi
"$build/bench/UrlParserBench" --benchmark_filter='RealLinks' --benchmark_repetitions="${REPETITIONS:-15}" \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "_best" | sed -E "s/ +items_per_second=[^ ]+//; s/URLs\/s=[^ ]+ //" || true
