#!/usr/bin/env bash
# vesk-capture show: one PNG per asked time at the asked size, the same bytes on every run.
# Usage: show_capture_e2e.sh BUILD_DIR (run from the repository root).
set -euo pipefail
build="$1"
capture="$build/tools/capture/vesk-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The start-up installs the show's font: into a home of this test's own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"

for run in first second; do
    "$capture" show --at 1,10,24 --size 320x240 --out "$work/$run" >/dev/null
done
for name in at_1.000.png at_10.000.png at_24.000.png; do
    [[ -s "$work/first/$name" ]] || { echo "missing $name"; exit 1; }
    cmp "$work/first/$name" "$work/second/$name" || { echo "$name differs between runs"; exit 1; }
done
echo "three frames, identical on both runs"
