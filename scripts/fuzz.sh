#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/ with clang (ASan + UBSan, every engine
# source instrumented) and runs it for a bounded time.
# Usage: scripts/fuzz.sh <target> [seconds]   e.g. scripts/fuzz.sh ArchiveReaderFuzz 60
#
# The corpus lives in build-fuzz/corpus/<target> (or under QUORV_FUZZ_DIR);
# committed seeds in fuzz/seeds/<target>/ and a dictionary fuzz/<target>.dict
# are used when present, and the target may write its own seeds into
# QUORV_FUZZ_SEED_DIR at start-up. A crash, hang, leak or sanitizer report
# fails the run and leaves its reproducer in the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh <target> [seconds]}"
seconds="${2:-60}"
out="${QUORV_FUZZ_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORV_FUZZ=ON -DQUORV_BUILD_TESTS=OFF -DQUORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target "$target"

corpus="$out/corpus/$target"
mkdir -p "$corpus"
if [ -d "$root/fuzz/seeds/$target" ]; then
    cp -n "$root/fuzz/seeds/$target"/* "$corpus/" 2>/dev/null || true
fi
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256
         -artifact_prefix="$out/$target-" -print_final_stats=1)
[ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")

export QUORV_FUZZ_SEED_DIR="$corpus"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
log="$out/$target.log"
status=0
"$out/fuzz/$target" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    echo "$target: FAILED (exit $status); reproducer in $out/" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
echo "$target: ${seconds}s without crash, hang, leak or sanitizer report"
