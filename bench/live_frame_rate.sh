#!/usr/bin/env bash
# The live show's frame rate, counted where frames are shown: vesk2002 under Xvfb, windowed in
# the display's largest mode without retrace, frames logged by the present counter (an
# LD_PRELOAD shim from the measuring tools). Prints frames/s over ShowTime 26-34 s (the parts
# and the first flash), counted from the first frame of the show's loop.
# Usage: PRESENT_COUNTER=FILE.c bench/live_frame_rate.sh BUILD_DIR WxH [vesk2002 arguments...]
#   FILE.c: the present counter's source, an LD_PRELOAD shim that logs the time of every
#   SDL_GL_SwapWindow or SDL_RenderPresent, one line each, in seconds, to $PRESENT_LOG.
#   GALLIUM_NOOP=1 ... build 3840x2160   # Mesa skips the GPU's work: the processor's side alone
set -euo pipefail
build="$1"
size="$2"
shift 2
counter_source="${PRESENT_COUNTER:?PRESENT_COUNTER must name the present counter source}"
work=$(mktemp -d)
cc -O2 -shared -fPIC -o "$work/present_counter.so" "$counter_source" -ldl

for display_number in $(seq 150 199); do
    [[ -e /tmp/.X${display_number}-lock ]] || break
done
export DISPLAY=":${display_number}"
Xvfb "$DISPLAY" -noreset -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

PRESENT_LOG="$work/frames.log" LD_PRELOAD="$work/present_counter.so" SDL_AUDIODRIVER=dummy \
    "$build/app/vesk2002" "$@" 2>"$work/stderr" &
show=$!
caption="Vesk2002, where toruses are sexy"
setup=""
for _ in $(seq 1 100); do
    setup=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | tail -n 1 || true)
    [[ -n "$setup" ]] && break
    sleep 0.1
done
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$setup")"
# The largest mode heads the list; then fullscreen off; then OK.
xdotool mousemove $((X + 60)) $((Y + 78)) click 1
sleep 0.2
xdotool mousemove $((X + 12)) $((Y + 318)) click 1
sleep 0.2
xdotool mousemove $((X + 80)) $((Y + 355)) click 1
sleep 5
# The show window, to check the choice took: its size, and no fullscreen state.
xwininfo -root -tree | grep -F "$caption" | sed 's/^ */window: /' >&2 || true
for id in $(xwininfo -root -tree | grep -F "$caption" | awk "{print \$1}"); do
    xprop -id "$id" _NET_WM_STATE | sed "s/^/window: /" >&2 || true
done
sleep 35
xdotool key Escape || true
wait "$show" || true
grep -v "^$" "$work/stderr" | head -3 >&2
# The show's loop starts after the start-up blanks and loading frames: take ShowTime 0 as the
# first frame after a gap of the loading, approximated by the sixth logged frame.
awk 'NR == 6 { start = $1 } NR > 6 { t = $1 - start; if (t >= 26 && t < 34) n++ }
     END { printf "%s frames/s over ShowTime 26-34 s\n", n / 8 }' "$work/frames.log"
