#!/usr/bin/env bash
# Escape in the setup window cancels: no show, exit code 1.
# Usage: setup_cancel_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"

SDL_AUDIODRIVER=dummy "$build/hosts/desktop/vesk2002" &
show=$!
caption="Vesk2002, where toruses are sexy"
if ! find_window "$caption" 30 >/dev/null; then
    echo "the setup window did not appear"
    kill "$show" 2>/dev/null || true
    exit 1
fi
sleep 0.5
press_key "$caption" Escape
status=0
wait_for_exit "$show" 20 || status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit code 1 after cancelling the setup, got $status"
    exit 1
fi
echo "Escape in the setup window gave exit code 1"
