# Shared by the end-to-end tests: a private Xvfb display for this test, removed on exit.
# Provides find_window NAME SECONDS (prints the window id) and wait_for_exit PID SECONDS.

for display_number in $(seq 90 140); do
    if [[ ! -e /tmp/.X${display_number}-lock ]]; then
        break
    fi
done
export DISPLAY=":${display_number}"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# The show installs its font: into a home of this test's own, never the user's.
test_home=$(mktemp -d)
export HOME="$test_home" XDG_DATA_HOME="$test_home/data" XDG_CACHE_HOME="$test_home/cache"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home"' EXIT
for _ in $(seq 1 50); do
    if xdpyinfo >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1; then
        break
    fi
    sleep 0.1
done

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
    local pid="$1" seconds="$2"
    for _ in $(seq 1 $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            local code=0
            wait "$pid" || code=$?
            return $code
        fi
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    return 124
}

# Sends a key to the named window: focuses its current (visible) X window, then types through
# XTEST, as a person would. SDL may replace its X window while starting, so look it up afresh.
press_key() {
    local name="$1" key="$2" id
    id=$(find_window "$name" 10) || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
}
