#!/usr/bin/env bash
# Sets everything up, builds the project and runs all tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
dir="${QUORV_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" "$dir" "$@"
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
