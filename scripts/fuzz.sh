#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, starting
# from the seeds in fuzz/corpus/<target>/ and with fuzz/<target>.dict when
# there is one. Any crash reproducer is kept in the build folder.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
dir="${QUORV_FUZZ_BUILD_DIR:-$root/build-fuzz}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORV_FUZZ=ON -DQUORV_SANITIZE=ON -DQUORV_BUILD_TESTS=OFF -DQUORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

# Memory the font libraries keep for the life of the process is not ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  work="$(mktemp -d)"
  # The engine's temporary folder for the process goes in here, removed
  # with it: a target ends without the program's shut-down.
  scratch="$(mktemp -d)"
  cp "$root/fuzz/corpus/$target"/* "$work/" 2>/dev/null || true
  options=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$dir/$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  echo "fuzz: $target for ${seconds}s"
  status=0
  TMPDIR="$scratch" "$dir/fuzz/$target" "${options[@]}" "$work" >"$dir/$target.log" 2>&1 || status=$?
  rm -rf "$work" "$scratch"
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$dir/$target.log"
    echo "fuzz: $target FAILED (exit $status); reproducer in $dir/" >&2
    exit "$status"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$dir/$target.log" || true
  echo "fuzz: $target ran ${seconds}s without crash, hang or sanitizer report"
done
