#!/usr/bin/env bash
# The graphics device of the real program under Xvfb: by default the software device here, since
# OpenGL is Mesa's llvmpipe, itself a software rasteriser (the line says so); OpenGL when asked
# for; the software device when OpenGL 3.3 cannot be had or when asked for. F1 and F2 switch
# fill modes on each, and Escape ends each run with exit code 1. stderr names the device in use.
# Usage: show_device_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"
caption="Vesk2002, where toruses are sexy"
log=$(mktemp)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home" "$log"' EXIT

# Runs the show with the given arguments and environment, presses the given keys during the
# show, quits with Escape and checks exit code 1; stderr is left in $log.
run_show() {
    local keys="$1"
    shift
    env SDL_AUDIODRIVER=dummy "$@" >"$log" 2>&1 &
    local show=$!
    local setup
    if ! setup=$(find_window "$caption" 30); then
        echo "the setup window did not appear"; cat "$log"; kill "$show" 2>/dev/null || true
        return 1
    fi
    sleep 0.5
    press_key "$caption" Return
    local window=""
    for _ in $(seq 1 100); do
        local focus
        focus=$(xdotool getwindowfocus 2>/dev/null || true)
        if [[ -n "$focus" && "$focus" != "$setup" ]]; then window="$focus"; break; fi
        sleep 0.1
    done
    if [[ -z "$window" ]]; then
        echo "the show did not start"; cat "$log"; kill "$show" 2>/dev/null || true
        return 1
    fi
    sleep 1
    for key in $keys; do
        xdotool key --clearmodifiers "$key"
        sleep 0.5
    done
    local status=0
    quit_with_escape "$show" || status=$?
    if [[ $status -ne 1 ]]; then
        echo "expected exit code 1 after Escape, got $status"; cat "$log"
        return 1
    fi
}

expect_line() {
    if ! grep -q "$1" "$log"; then
        echo "stderr lacks '$1':"; cat "$log"
        exit 1
    fi
}

run_show "F2 F1" "$build/hosts/desktop/vesk2002"
expect_line "^vesk2002: drawing with the software device (OpenGL here is llvmpipe.*, itself a software rasteriser; --device gl draws with it)$"
if [[ $(grep -c "drawing with" "$log") -ne 1 ]]; then echo "not one device line"; cat "$log"; exit 1; fi

run_show "F2 F1" "$build/hosts/desktop/vesk2002" --device gl
expect_line "^vesk2002: drawing with OpenGL (llvmpipe.*)$"

# Mesa told to offer no more than OpenGL 3.0: no 3.3 core context, so the software device.
run_show "F2" MESA_GL_VERSION_OVERRIDE=3.0 "$build/hosts/desktop/vesk2002"
expect_line "^vesk2002: no OpenGL (.*); drawing with the software device$"
expect_line "^vesk2002: drawing with the software device$"

run_show "F2" "$build/hosts/desktop/vesk2002" --device software
expect_line "^vesk2002: drawing with the software device$"
if grep -q "OpenGL" "$log"; then echo "--device software tried OpenGL"; cat "$log"; exit 1; fi

if "$build/hosts/desktop/vesk2002" --device glide 2>/dev/null; then
    echo "an unknown device was accepted"; exit 1
fi
"$build/hosts/desktop/vesk2002" --help | grep -q -- "--device gl|software"
echo "software in place of llvmpipe by default, OpenGL and software on request, software as the fallback, Escape exits with 1"
