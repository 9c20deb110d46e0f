#!/usr/bin/env bash
# Every way the show is stopped from outside ends it in order, with exit code 1 and soon:
# SIGINT, SIGTERM and SIGHUP during the setup window (as Cancel) and during the show, on both
# devices (the software device's frames wake the main thread far more often than its wait for
# events times out, so the stop must be seen whatever woke it), and the show window destroyed by
# another client (right after OK, during the show, and with a SIGTERM right after).
# Usage: show_stop_e2e.sh BUILD_DIR (VESK_STOP_PARTS=1 also stops once in the parts, at 27 s)
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"
show_log=$(mktemp)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home" "$show_log"' EXIT

# The stop must be prompt; the bound leaves room for a loaded machine, the times are printed.
limit_ms=3000

# Waits for the show to end after the given start time and checks exit code 1 within the limit.
expect_orderly_stop() {
    local what="$1" since="$2" status=0
    wait_for_exit "$show" 60 || status=$?
    local took=$(($(now_ms) - since))
    if [[ $status -ne 1 ]]; then
        echo "$what: expected exit code 1, got $status"; cat "$show_log"; exit 1
    fi
    if ((took > limit_ms)); then
        echo "$what: took $took ms to stop"; cat "$show_log"; exit 1
    fi
    echo "$what: exit 1 after $took ms"
}

for signal in INT TERM HUP; do
    start_show
    sleep 0.5
    sent=$(now_ms)
    kill -s "$signal" "$show"
    expect_orderly_stop "SIG$signal in the setup window" "$sent"
done

for device in software gl; do
    for signal in INT TERM HUP; do
        start_show --device "$device"
        enter_show
        sleep 2
        sent=$(now_ms)
        kill -s "$signal" "$show"
        expect_orderly_stop "SIG$signal during the show ($device)" "$sent"
    done
done

# Well into the show, where the software device has long been drawing.
for signal in INT TERM; do
    start_show --device software
    enter_show
    sleep 10
    sent=$(now_ms)
    kill -s "$signal" "$show"
    expect_orderly_stop "SIG$signal 10 s into the show (software)" "$sent"
done

# Right after the hand-over: the main thread may still be building textures.
start_show
enter_show
sent=$(now_ms)
kill -s TERM "$show"
expect_orderly_stop "SIGTERM while loading" "$sent"

# Escape right behind the Return that accepts the setup window: the show starts and stops.
for mode in fullscreen windowed; do
    start_show
    [[ $mode == windowed ]] && choose_windowed
    sleep 0.5
    xdotool windowfocus --sync "$setup" 2>/dev/null || true
    sent=$(now_ms)
    xdotool key --clearmodifiers --delay 20 Return Escape
    limit_ms=20000 expect_orderly_stop "Escape 20 ms after Return ($mode)" "$sent"
    if ! grep -q "drawing with" "$show_log"; then
        echo "the show never started: Return was not taken"; cat "$show_log"; exit 1
    fi
done

if [[ "${VESK_STOP_PARTS:-0}" == 1 ]]; then
    start_show
    enter_show
    sleep 27
    sent=$(now_ms)
    kill -s TERM "$show"
    expect_orderly_stop "SIGTERM in the parts" "$sent"
fi

# Another client destroys the show window as soon as it appears: the stop raised by the X errors
# that follow is taken like any other, and nothing crashes.
for device in software default; do
    args=()
    [[ $device == software ]] && args=(--device software)
    start_show "${args[@]}"
    enter_show
    sleep 0.2
    sent=$(now_ms)
    xdotool windowclose "$window" 2>/dev/null || true
    limit_ms=20000 expect_orderly_stop "fullscreen show window destroyed right after OK ($device)" "$sent"
    if grep -q "drawing with" "$show_log" && ! grep -q "stopping" "$show_log"; then
        echo "the show did not say why it stopped"; cat "$show_log"; exit 1
    fi
done

# Another client destroys the show window (windowed and fullscreen).
for mode in windowed fullscreen; do
    start_show
    [[ $mode == windowed ]] && choose_windowed
    enter_show
    sleep 2
    sent=$(now_ms)
    xdotool windowclose "$window"
    expect_orderly_stop "$mode show window destroyed" "$sent"
done

start_show
enter_show
sleep 2
sent=$(now_ms)
xdotool windowclose "$window"
kill -s TERM "$show"
expect_orderly_stop "window destroyed, then SIGTERM" "$sent"
echo "every stop was orderly"
