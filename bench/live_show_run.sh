# Sourced by the live show's benchmarks: runs vesk2002 under Xvfb, fullscreen in the display's
# largest mode without retrace, with every frame put on screen logged by the present counter
# (PRESENT_COUNTER: its source, an LD_PRELOAD shim from the measuring tools that logs the time of
# every SDL_GL_SwapWindow, SDL_RenderPresent or SDL_UpdateWindowSurface[Rects], one line each, in
# seconds, to $PRESENT_LOG) and timed by bench/present_timer.c. WINDOWED=1 runs it windowed.
# Sets an EXIT trap that stops Xvfb and removes $work.
counter_source="${PRESENT_COUNTER:?PRESENT_COUNTER must name the present counter source}"
work=$(mktemp -d)
cc -O2 -shared -fPIC -o "$work/present_counter.so" "$counter_source" -ldl
timer_source="$(dirname "${BASH_SOURCE[0]}")/present_timer.c"
cc -O2 -shared -fPIC -o "$work/present_timer.so" "$timer_source" -ldl
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
xvfb=""
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
caption="Vesk2002, where toruses are sexy"

# Starts Xvfb with one screen of SCREEN (WxHxDEPTH) and waits until it has written its display
# number into FILE; its pid goes to started_xvfb.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$2" >/dev/null 2>&1 &
    started_xvfb=$!
    for _ in $(seq 1 100); do
        [[ -s "$2" ]] && break
        sleep 0.1
    done
}

# Runs the show in BUILD_DIR once at the display's size with the given choice until about
# ShowTime UNTIL s; leaves the logs in $work (frames.log, times.log, stderr).
run_once() {
    local build="$1" size="$2" choice="$3" until="$4"
    local args=()
    [[ $choice == default ]] || args=(--device "$choice")
    start_xvfb "${size}x24" "$work/display"
    xvfb=$started_xvfb
    export DISPLAY=":$(head -n 1 "$work/display")"
    rm -f "$work/frames.log" "$work/times.log"
    PRESENT_LOG="$work/frames.log" PRESENT_TIMES="$work/times.log" XVFB_PID=$xvfb \
        LD_PRELOAD="$work/present_counter.so:$work/present_timer.so" SDL_AUDIODRIVER=dummy \
        "$build/hosts/desktop/vesk2002" "${args[@]}" 2>"$work/stderr" &
    local show=$! setup=""
    for _ in $(seq 1 100); do
        setup=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | tail -n 1 || true)
        [[ -n "$setup" ]] && break
        sleep 0.1
    done
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$setup")"
    # The largest mode heads the list; fullscreen stays ticked, retrace is unticked; then OK.
    xdotool mousemove $((X + 60)) $((Y + 78)) click 1
    sleep 0.2
    [[ ${WINDOWED:-0} == 1 ]] && { xdotool mousemove $((X + 12)) $((Y + 318)) click 1; sleep 0.2; }
    xdotool mousemove $((X + 12)) $((Y + 338)) click 1
    sleep 0.2
    xdotool mousemove $((X + 80)) $((Y + 355)) click 1
    # Until ShowTime $until s (the sixth frame is about ShowTime 0), or two minutes.
    for _ in $(seq 1 1200); do
        if [[ -s "$work/frames.log" ]] &&
            awk -v until="$until" 'NR == 6 { s = $1 } END { exit !(NR > 6 && $1 - s > until) }' \
                "$work/frames.log"; then
            break
        fi
        sleep 0.1
    done
    xdotool key Escape || true
    wait "$show" || true
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
}
