#!/usr/bin/env bash
# The real program under Xvfb: the 260 × 410 setup window appears, Return accepts its defaults
# (640 × 480, fullscreen), the show window appears, and Escape ends it with exit code 1.
# Usage: show_escape_e2e.sh BUILD_DIR [vesk2002 arguments...] (VESK_SHOW_SECONDS: how long the
# show runs, default 1)
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"

SDL_AUDIODRIVER=dummy "$build/hosts/desktop/vesk2002" "${@:2}" &
show=$!
caption="Vesk2002, where toruses are sexy"

if ! setup=$(find_window "$caption" 30); then
    echo "the setup window did not appear"
    kill "$show" 2>/dev/null || true
    exit 1
fi
geometry=$(xdotool getwindowgeometry "$setup" | sed -n 's/.*Geometry: //p')
if [[ "$geometry" != "260x410" ]]; then
    echo "setup window is $geometry, expected 260x410"
    kill "$show" 2>/dev/null || true
    exit 1
fi
sleep 0.5
press_key "$caption" Return

# The fullscreen show window takes the keyboard focus (it may carry no name that a search
# finds), so wait for the focus to move away from the setup window and type there.
window=""
for _ in $(seq 1 100); do
    focus=$(xdotool getwindowfocus 2>/dev/null || true)
    if [[ -n "$focus" && "$focus" != "$setup" ]] && ! xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | grep -qx "$setup"; then
        window="$focus"
        break
    fi
    sleep 0.1
done
if [[ -z "$window" ]]; then
    echo "the show did not take over from the setup window"
    kill "$show" 2>/dev/null || true
    exit 1
fi
sleep "${VESK_SHOW_SECONDS:-1}"
xdotool key --clearmodifiers Escape

status=0
wait_for_exit "$show" 60 || status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit code 1 after Escape, got $status"
    exit 1
fi
echo "setup window seen, Return started the show, Escape gave exit code 1"
