#!/usr/bin/env bash
# The X server dies during the show: the process ends with the lost-display exit code (3) and
# its message, never by a signal (a crash) and never hangs. Ten runs, the server killed at
# different moments of the first seconds, windowed and fullscreen, OpenGL and software.
# Usage: display_loss_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"
show_log=$(mktemp)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home" "$show_log"' EXIT

delays=(0 0.3 0.7 1.1 1.5 2 2.5 3 3.5 4)
for run in "${!delays[@]}"; do
    device=gl
    ((run % 3 == 2)) && device=software
    start_show --device "$device"
    ((run % 2 == 1)) && choose_windowed
    enter_show
    sleep "${delays[$run]}"
    kill -9 "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    status=0
    wait_for_exit "$show" 30 || status=$?
    if [[ $status -ne 3 ]] || ! grep -q "lost the connection to the display" "$show_log"; then
        echo "run $run ($device, ${delays[$run]} s): exit code $status"; cat "$show_log"
        exit 1
    fi
    echo "run $run ($device, killed after ${delays[$run]} s): exit 3 with the message"
    start_xvfb
done
echo "a lost display always ended the show with exit code 3"
