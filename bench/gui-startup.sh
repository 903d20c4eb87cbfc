#!/usr/bin/env bash
# How long the desktop program takes from the start of main() to its first
# window being mapped, under a private X server and D-Bus session: a fresh
# profile (the agreement window) and an accepted one (the main window with
# its web view). Prints each run and the median of each kind.
#
#     bench/gui-startup.sh [--runs N] [build folder]
set -euo pipefail
runs=7
if [ "${1:-}" = --runs ]; then runs="$2"; shift 2; fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
program="$build/UserInterface/quorv-desktop"
run="$root/tests/Gui/run-gui-test.sh"
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

fresh=()
accepted=()
for i in $(seq "$runs"); do
    # First run of a home: the agreement; second: the main window.
    out="$("$run" "$program" "$shots" startup-time,startup-time 2>/dev/null | grep first-window-mapped-ms)"
    fresh+=("$(echo "$out" | sed -n 1p | awk '{ print $2 }')")
    accepted+=("$(echo "$out" | sed -n 2p | awk '{ print $2 }')")
    echo "run $i: agreement ${fresh[-1]} ms, main window ${accepted[-1]} ms"
done
echo "median first window mapped: agreement $(printf '%s\n' "${fresh[@]}" | median) ms," \
    "main window $(printf '%s\n' "${accepted[@]}" | median) ms ($runs runs)"
