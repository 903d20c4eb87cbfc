#!/usr/bin/env bash
# Builds the URL parser's libFuzzer target with clang (ASan + UBSan) and runs
# it for a bounded time. Usage: scripts/fuzz-url.sh [seconds] (default 60).
# Work files and any crash reproducer go to build-fuzz/ (or QUORV_FUZZ_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
out="${QUORV_FUZZ_DIR:-$root/build-fuzz}"
src="$root/Libs/VarOriruri/Source"
mkdir -p "$out/corpus"

sources=(
    "$root/fuzz/UrlParserFuzz.cpp"
    "$src"/WebAccess/Url*.cpp
    "$src/WebAccess/PercentEncoding.cpp"
    "$src/Foundation/TextConversion.cpp"
    "$src/Foundation/Utf8Validation.cpp"
    "$src/Foundation/IconvConverter.cpp"
    "$src/Foundation/EncodingLabelTable.cpp"
)
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$src" "${sources[@]}" -o "$out/url-parser-fuzz"

cp -n "$root"/fuzz/seeds/url/* "$out/corpus/" 2>/dev/null || true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
"$out/url-parser-fuzz" "$out/corpus" \
    -dict="$root/fuzz/url.dict" -max_total_time="$seconds" -timeout=10 -max_len=2048 \
    -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1 >"$out/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$out/fuzz.log"
    echo "url fuzzer: FAILED (exit $status); reproducer in $out/" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$out/fuzz.log" || true
echo "url fuzzer: ${seconds}s without crash, hang or sanitizer report"
