#!/usr/bin/env bash
# Installs the npm packages whose files some tests read as third-party test
# data into .cache/npm-testdata (not part of the repository). Idempotent and
# quiet; without npm or the registry the tests that need them skip.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$root/.cache/npm-testdata"
packages=("test262-parser-tests@0.0.5" "jsdom@24.1.3")

command -v npm >/dev/null 2>&1 || { echo "setup: npm not found, script corpus tests will skip" >&2; exit 0; }
[ -f "$dest/node_modules/test262-parser-tests/package.json" ] && [ -f "$dest/node_modules/jsdom/package.json" ] && exit 0
mkdir -p "$dest"
log="$(mktemp)"
if ! npm install --prefix "$dest" --no-save --no-audit --no-fund --ignore-scripts "${packages[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: installing npm test data failed, script corpus tests will skip" >&2
fi
rm -f "$log"
exit 0
