#!/usr/bin/env bash
# The real show under Xvfb with SDL's disk audio driver: what the sound card would play goes to
# a file, which must carry the music (not silence). Exit code 77 (skipped) for a build that
# carries no embedded module.
# Usage: show_sound_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
if [[ ! -f data/music.xm ]]; then
    echo "no embedded module in this build: skipped"
    exit 77
fi
source "$(dirname "$0")/xvfb.sh"

scratch=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$scratch"' EXIT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/audio.raw" "$build/hosts/desktop/vesk2002" &
show=$!

caption="Vesk2002, where toruses are sexy"
if ! setup=$(find_window "$caption" 30); then
    echo "the setup window did not appear"
    kill "$show" 2>/dev/null || true
    exit 1
fi
sleep 0.5
press_key "$caption" Return
# The show takes the keyboard focus from the setup window; then let the music play a while.
for _ in $(seq 1 100); do
    focus=$(xdotool getwindowfocus 2>/dev/null || true)
    if [[ -n "$focus" && "$focus" != "$setup" ]]; then
        break
    fi
    sleep 0.1
done
sleep 4
xdotool key --clearmodifiers Escape
status=0
wait_for_exit "$show" 20 || status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit code 1 after Escape, got $status"
    exit 1
fi

bytes=$(stat -c %s "$scratch/audio.raw" 2>/dev/null || echo 0)
loud=$(od -A n -t d2 -v "$scratch/audio.raw" | tr -s ' ' '\n' | awk '$1 > 256 || $1 < -256' | wc -l)
echo "the sound card got $bytes bytes, $loud samples above -42 dBFS"
if [[ $bytes -lt 176400 || $loud -lt 1000 ]]; then
    echo "expected at least a second of audible music"
    exit 1
fi
