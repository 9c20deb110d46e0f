#!/usr/bin/env bash
# The real show under Xvfb: its window appears with its caption, Escape ends it with exit code 1.
# Usage: show_escape_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"

SDL_AUDIODRIVER=dummy "$build/app/vesk2002" &
show=$!

caption="Vesk2002, where toruses are sexy"
if ! find_window "$caption" 30 >/dev/null; then
    echo "the show window did not appear"
    kill "$show" 2>/dev/null || true
    exit 1
fi
sleep 1
press_key "$caption" Escape

status=0
wait_for_exit "$show" 20 || status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit code 1 after Escape, got $status"
    exit 1
fi
echo "window seen, Escape gave exit code 1"
