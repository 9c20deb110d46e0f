#!/usr/bin/env bash
# Clear words where the environment is missing: no display names DISPLAY and WAYLAND_DISPLAY,
# a display that cannot be opened names itself, and no sound device is one line of ours (the
# show runs silently) without the sound library's own messages.
# Usage: show_environment_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"
show_log=$(mktemp)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home" "$show_log"' EXIT

expect_refusal() {
    local what="$1" pattern="$2"
    shift 2
    local status=0
    timeout 30 env "$@" "$build/hosts/desktop/vesk2002" >"$show_log" 2>&1 || status=$?
    if [[ $status -ne 1 ]] || ! grep -q "$pattern" "$show_log" || [[ $(wc -l <"$show_log") -ne 1 ]]; then
        echo "$what: exit $status, expected 1 and one line matching '$pattern':"; cat "$show_log"
        exit 1
    fi
    echo "$what: $(cat "$show_log")"
}

expect_refusal "no display" "DISPLAY (X11) nor WAYLAND_DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY
expect_refusal "a display that does not answer" "cannot open the display ':9999' (DISPLAY)" \
    -u WAYLAND_DISPLAY DISPLAY=:9999

# ALSA asked for a card that does not exist: the case of a machine without a sound card.
VESK_SHOW_ENV="SDL_AUDIODRIVER=alsa AUDIODEV=hw:99"
start_show
enter_show
wait_for_log "no sound device" 60
sleep 1
status=0
quit_with_escape "$show" || status=$?
if [[ $status -ne 1 ]]; then echo "no sound: exit code $status"; cat "$show_log"; exit 1; fi
if grep -q "ALSA lib" "$show_log" || [[ $(grep -c "sound" "$show_log") -ne 1 ]]; then
    echo "no sound: the library's messages reached the terminal:"; cat "$show_log"; exit 1
fi
echo "no sound: $(grep sound "$show_log")"
