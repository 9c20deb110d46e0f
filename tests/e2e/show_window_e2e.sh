#!/usr/bin/env bash
# The windowed show window: placed at the top-left of the display, resizable, and its frame
# scaled into any size with the aspect kept between black bars, with OpenGL and with the
# software device; both windows carry the program's icon (_NET_WM_ICON).
# Usage: show_window_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/xvfb.sh"
show_log=$(mktemp)
shot=$(mktemp)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$test_home" "$show_log" "$shot"' EXIT

has_icon() {
    local id="$1" what="$2"
    local icon
    icon=$(xprop -id "$id" _NET_WM_ICON 2>&1 || true)
    if ! grep -q "Icon (64 x 64)" <<<"$icon"; then
        echo "$what has no 64 x 64 icon:"; head -c 200 <<<"$icon"; exit 1
    fi
}

# Grabs the window's area of the screen (the window sits at 0, 0) as grey bytes, and checks
# that the given side bands are black and the middle is not, within a few tries (the show
# redraws on its next frame).
expect_bars() {
    local width="$1" height="$2" bars="$3" what="$4"
    [[ $bars == sides ]] || bars=ends
    for _ in $(seq 1 50); do
        ffmpeg -loglevel error -y -f x11grab -video_size "${width}x${height}" -i "$DISPLAY+0+0" \
            -frames:v 1 -f rawvideo -pix_fmt gray "$shot"
        if python3 - "$shot" "$width" "$height" "$bars" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, bars = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def px(x, y): return data[y * w + x]
# The frame is 640 x 480 scaled to fit: the bar size follows from the window's shape.
if bars == "sides":
    fit = h * 640 // 480
    band = (w - fit) // 2
    outside = [(x, y) for x in list(range(0, band - 2)) + list(range(w - band + 2, w)) for y in range(0, h, 7)]
    inside = [(x, y) for x in range(band + 2, w - band - 2) for y in range(0, h, 7)]
else:
    fit = w * 480 // 640
    band = (h - fit) // 2
    outside = [(x, y) for y in list(range(0, band - 2)) + list(range(h - band + 2, h)) for x in range(0, w, 7)]
    inside = [(x, y) for y in range(band + 2, h - band - 2) for x in range(0, w, 7)]
black = all(px(x, y) == 0 for x, y in outside)
lit = sum(px(x, y) > 8 for x, y in inside) > len(inside) // 4
sys.exit(0 if black and lit else 1)
PY
        then
            echo "$what: ${width}x${height} shows the frame between black bars ($bars)"
            return 0
        fi
        sleep 0.2
    done
    echo "$what: ${width}x${height} does not show the frame with bars at the $bars"
    cat "$show_log"
    exit 1
}

for device in gl software; do
    start_show --device "$device"
    has_icon "$setup" "the setup window"
    choose_windowed
    enter_show
    has_icon "$window" "the show window"
    position=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p;s/.*Absolute upper-left Y: *//p' | tr '\n' ' ')
    if [[ "$position" != "0 0 " ]]; then
        echo "the show window is at $position, not at the top-left"; exit 1
    fi
    sleep 1  # past the first frames of the title, whose background is not black
    xdotool windowsize --sync "$window" 1000 500
    expect_bars 1000 500 sides "$device"
    xdotool windowsize --sync "$window" 400 700
    expect_bars 400 700 "top and bottom" "$device"
    xdotool key --clearmodifiers Escape
    status=0
    wait_for_exit "$show" 60 || status=$?
    if [[ $status -ne 1 ]]; then echo "$device: exit code $status after Escape"; exit 1; fi
done
echo "the windowed show window resizes with its aspect kept, and both windows have the icon"
