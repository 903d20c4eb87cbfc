#!/usr/bin/env bash
# Cross-checks the engine's CSS vocabulary against public machine-readable lists: installs the npm
# packages @webref/css, mdn-data and css-color-names (pinned) into a temporary folder and runs the
# cross-check tests of quorv_tests against them. Says so and stops when npm cannot fetch them.
# Usage: scripts/css-vocabulary-check.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && npm install --silent --no-audit --no-fund --no-save \
        @webref/css@8.7.8 mdn-data@2.38.1 css-color-names@1.0.1 >/dev/null 2>&1); then
    echo "css-vocabulary-check: npm could not install the lists; cross-check skipped"
    exit 0
fi
QUORV_CSS_LISTS="$work/node_modules" "$dir/tests/quorv_tests" --gtest_filter='CssVocabularyCrossCheck.*'
