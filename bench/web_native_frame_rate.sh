#!/usr/bin/env bash
# The page in headless Chromium (WebGL2 on SwiftShader, bench/web_frame_rate.js) against the
# native show's OpenGL backend on llvmpipe under Xvfb (--device gl, fullscreen without retrace,
# counted by the present counter as bench/live_frame_rate.sh does), taking turns in each round and
# size. Prints frames/s over ShowTime 26-34 s for the page paced by animation frames and as fast
# as it may draw, for the native show, the ratio of each page figure to the native one, the time
# from OK to the page's first frame of the show, and the load average before each round.
# Other work on the machine moves all of these; the ratio within a round is the figure to read.
# Run it at high priority where allowed (`nice -n -20`).
# Usage: PRESENT_COUNTER=FILE.c bench/web_native_frame_rate.sh BUILD_DIR WEB_DIR [ROUNDS [WxH...]]
#   BUILD_DIR: the native build (hosts/desktop/vesk2002); WEB_DIR: where the site and the browser tests'
#   puppeteer-core are (tests/web/prepare.sh BUILD_DIR WEB_DIR). FILE.c: the present counter's
#   source (see bench/live_show_run.sh). Sizes default to 640x480 and 1280x720.
set -euo pipefail
build="$1"
web="$2"
rounds="${3:-1}"
shift $(($# >= 3 ? 3 : 2))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(640x480 1280x720)
bench="$(cd "$(dirname "$0")" && pwd)"
source "$bench/live_show_run.sh"

# frames/s of the native show over ShowTime 26-34 s (the sixth frame is about ShowTime 0).
native_rate() {
    awk 'NR == 6 { s = $1 } NR > 6 && $1 - s >= 26 && $1 - s < 34 { n++ }
         END { printf "%.1f", n / 8 }' "$work/frames.log"
}

printf '%-9s %-5s %-6s %10s %10s %10s %8s %8s %9s\n' size round load "page anim" "page free" \
    "native gl" "ratio a" "ratio f" "first (s)"
for size in "${sizes[@]}"; do
    for round in $(seq 1 "$rounds"); do
        load=$(cut -d ' ' -f 1 /proc/loadavg)
        # Headless, without the display the native run left behind (its Xvfb is gone).
        page=$(env -u DISPLAY NODE_PATH="$web/node/node_modules" node "$bench/web_frame_rate.js" \
            "$web" "$size")
        animation=$(sed -n 's/^[0-9x]* animation: \([0-9.]*\) frames.*/\1/p' <<<"$page")
        unpaced=$(sed -n 's/^[0-9x]* unpaced: \([0-9.]*\) frames.*/\1/p' <<<"$page")
        sed 's/^/# /' <<<"$page" >&2
        first=$(sed -n 's/^[0-9x]* animation: .* show \([0-9.]*\) s after OK/\1/p' <<<"$page")
        run_once "$build" "$size" gl 35
        grep -m1 'drawing with' "$work/stderr" >&2 || true
        native=$(native_rate)
        awk -v size="$size" -v round="$round" -v load="$load" -v a="$animation" -v f="$unpaced" \
            -v n="$native" -v first="$first" 'BEGIN {
                printf "%-9s %-5s %-6s %10s %10s %10s %8.2f %8.2f %9s\n", size, round, load, a, f, n,
                    (n > 0 ? a / n : 0), (n > 0 ? f / n : 0), first }'
    done
done
