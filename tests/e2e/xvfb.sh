# Shared by the end-to-end tests: a private Xvfb display for this test, removed on exit.
# Provides find_window NAME SECONDS (prints the window id) and wait_for_exit PID SECONDS.

# Starts a fresh Xvfb ($xvfb_pid, its output in $xvfb_log) and waits until it answers. The
# server picks a free display number itself and reports it (-displayfd): a number we picked
# could be taken by another server on this machine before ours started, and it takes over
# numbers whose server died without clean-up. Without -noreset the server resets whenever its
# last client leaves, and a show connecting in that moment is turned away ("cannot open the
# display").
start_xvfb() {
    local number_file="$test_home/xvfb.display"
    xvfb_log="$test_home/xvfb.log"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >>"$xvfb_log" 2>&1 &
    xvfb_pid=$!
    # A loaded machine may take a while; a show started before the server answers would
    # find no display.
    for _ in $(seq 1 300); do
        if [[ $(wc -l <"$number_file") -ge 1 ]]; then
            export DISPLAY=":$(head -n 1 "$number_file")"
            if xdpyinfo >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1; then
                rm -f "$number_file"
                return 0
            fi
        fi
        sleep 0.1
    done
    rm -f "$number_file"
    echo "Xvfb did not start"
    return 1
}

# The show installs its font: into a home of this test's own, never the user's.
test_home=$(mktemp -d)
export HOME="$test_home" XDG_DATA_HOME="$test_home/data" XDG_CACHE_HOME="$test_home/cache"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home"' EXIT
start_xvfb

find_window() {
    local name="$1" seconds="$2" id
    for _ in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | tail -n 1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits for a child process; returns its exit code, or 124 (after killing it) on a timeout.
wait_for_exit() {
    local status=0
    wait_for_exit_quietly "$1" "$2" || status=$?
    if [[ $status -eq 124 ]]; then kill -9 "$1" 2>/dev/null || true; fi
    return $status
}

# Sends a key to the named window: focuses its current (visible) X window, then types through
# XTEST, as a person would. SDL may replace its X window while starting, so look it up afresh.
press_key() {
    local name="$1" key="$2" id
    id=$(find_window "$name" 10) || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
}

# Milliseconds since the epoch.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Starts vesk2002 with the given arguments (stderr to $show_log), sets $show and waits for the
# setup window ($setup). VESK_SHOW_ENV may hold extra environment assignments.
start_show() {
    show_log=${show_log:-$(mktemp)}
    # shellcheck disable=SC2086
    env SDL_AUDIODRIVER=dummy ${VESK_SHOW_ENV:-} "$build/hosts/desktop/vesk2002" "$@" >"$show_log" 2>&1 &
    show=$!
    if ! setup=$(find_window "Vesk2002, where toruses are sexy" 30); then
        echo "the setup window did not appear"; cat "$show_log"; kill -9 "$show" 2>/dev/null || true
        if kill -0 "$xvfb_pid" 2>/dev/null; then echo "Xvfb $DISPLAY runs"; else echo "Xvfb $DISPLAY has gone"; fi
        echo "Xvfb said:"; cat "$xvfb_log"
        return 1
    fi
}

root_window() {
    printf '%d' "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
}

# Unticks "fullscreen" in the setup window (the box at 5, 310).
choose_windowed() {
    xdotool mousemove --window "$setup" 12 318 click 1
}

# Accepts the setup window with Return and waits until the show window has the focus
# ($window).
enter_show() {
    sleep 0.5
    press_key "Vesk2002, where toruses are sexy" Return || return 1
    window=""
    for _ in $(seq 1 300); do
        local named focus
        named=$(xdotool search --onlyvisible --name "^Vesk2002, where toruses are sexy\$" 2>/dev/null || true)
        if ! grep -qx "$setup" <<<"$named"; then
            # A named window is the show's (windowed); a fullscreen one may carry no name
            # that a search finds, but it takes the focus.
            window=$(head -n 1 <<<"$named")
            focus=$(xdotool getwindowfocus 2>/dev/null || true)
            if [[ -z "$window" && -n "$focus" && "$focus" != "$setup" && "$focus" != "1" &&
                "$focus" != "$(root_window)" ]]; then
                window="$focus"
            fi
            [[ -n "$window" ]] && return 0
        fi
        sleep 0.1
    done
    echo "the show did not take over from the setup window"; cat "$show_log"
    xwininfo -root -tree 2>&1 | head -20
    kill -9 "$show" 2>/dev/null
    return 1
}

# Waits until the show's log has a line matching the pattern (the show has reached a phase).
wait_for_log() {
    local pattern="$1" seconds="$2"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -q "$pattern" "$show_log" && return 0
        sleep 0.1
    done
    echo "the show never logged '$pattern'"; cat "$show_log"
    return 1
}

# Quits the show with Escape and waits for it: the key goes to the focused window, which a
# loaded machine may hand to the show a moment late, so it is pressed again while the show
# runs. Returns the show's exit code (124 when it never ended).
quit_with_escape() {
    local pid="$1" status
    for _ in 1 2 3 4; do
        if [[ -n "${window:-}" ]]; then xdotool windowfocus --sync "$window" 2>/dev/null || true; fi
        xdotool key --clearmodifiers Escape 2>/dev/null || true
        status=0
        wait_for_exit_quietly "$pid" 5 || status=$?
        [[ $status -ne 124 ]] && return $status
    done
    kill -9 "$pid" 2>/dev/null || true
    return 124
}

# Waits for a child process; returns its exit code, or 124 while it still runs.
wait_for_exit_quietly() {
    local pid="$1" seconds="$2"
    for _ in $(seq 1 $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            local code=0
            wait "$pid" || code=$?
            return $code
        fi
        sleep 0.1
    done
    return 124
}
