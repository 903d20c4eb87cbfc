#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs
# each for a bounded time, starting from the seeds in fuzz/corpus/<name>/ and the repository's own sheets.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
dir="${QUORV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORV_FUZZ=ON -DQUORV_SANITIZE=ON -DQUORV_BUILD_TESTS=OFF -DQUORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target CssReaderFuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/css"
cp "$root"/fuzz/corpus/css/* "$root"/Resources/css/*.css "$work/css/" 2>/dev/null || true
echo "fuzz: CssReaderFuzz for ${seconds}s"
"$dir/fuzz/CssReaderFuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/css" 2>&1 | tail -n 15
