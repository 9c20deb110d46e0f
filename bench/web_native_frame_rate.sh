#!/usr/bin/env bash
# The page in Firefox ESR (WebGL2 on Mesa's llvmpipe, in a window on a private Xvfb display) and
# in headless Chromium (WebGL2 on SwiftShader), both through bench/web_frame_rate.js, against the
# native show's OpenGL backend on llvmpipe under Xvfb (--device gl, fullscreen without retrace,
# counted by the present counter as bench/live_frame_rate.sh does), taking turns in each round
# and size. Prints frames/s over ShowTime 5-20 s (the title) and 26-34 s (the parts and the first
# flash) for each page (in the browser as a visitor has it, bounded by the display's refresh, and
# with the browser's frame limit lifted, as the native show without retrace is) and the native
# show, each page figure over the native one, the worst frame of ShowTime 20-40 s over the median
# frame there (and the ShowTime it began at), and the load average before each round; the pages'
# WebGL calls a frame go to standard error. A browser spends time on every frame it shows whatever
# the page draws (the browser alone: a canvas cleared in each animation frame); "own t" and "own
# p" set the native show's frame time against the page's less that, the show's own drawing in
# the browser over the native show's. Other work on the machine moves all of these; the ratio within a round is the
# figure to read. Run it at high priority where allowed (`nice -n -20`).
# Usage: PRESENT_COUNTER=FILE.c bench/web_native_frame_rate.sh BUILD_DIR WEB_DIR [ROUNDS [WxH...]]
#   BUILD_DIR: the native build (hosts/desktop/vesk2002); WEB_DIR: where the site and the browser tests'
#   puppeteer-core are (tests/web/prepare.sh BUILD_DIR WEB_DIR). FILE.c: the present counter's
#   source (see bench/live_show_run.sh). Sizes default to 640x480. BROWSERS=chromium (or firefox)
#   measures one browser only; Firefox is left out where /usr/bin/firefox-esr is missing.
set -euo pipefail
build="$1"
web="$2"
rounds="${3:-1}"
shift $(($# >= 3 ? 3 : 2))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(640x480)
browsers=(${BROWSERS:-firefox chromium})
[[ -x /usr/bin/firefox-esr ]] || browsers=("${browsers[@]/firefox/}")
bench="$(cd "$(dirname "$0")" && pwd)"
source "$bench/live_show_run.sh"

# The native show's figures from its present log (the sixth frame is about ShowTime 0): frames/s
# over 5-20 s and 26-34 s, and the worst frame of 20-40 s over the median, with its ShowTime.
native_figures() {
    local rates worst
    rates=$(awk 'NR == 6 { s = $1 }
                 NR > 6 { t = $1 - s; if (t >= 5 && t < 20) title++; if (t >= 26 && t < 34) parts++ }
                 END { printf "%.1f %.1f", title / 15, parts / 8 }' "$work/frames.log")
    # Each frame's time to the next present, for the frames shown over ShowTime 20-40 s.
    worst=$(awk 'NR == 6 { s = $1 } NR > 6 && p - s >= 20 && p - s < 40 { print $1 - p, p - s } { p = $1 }' \
        "$work/frames.log" | sort -g | awk '{ d[NR] = $1; at[NR] = $2 }
            END { if (NR) printf "%.2f@%.2f", d[NR] / d[int((NR + 1) / 2)], at[NR] }')
    echo "$rates ${worst:-0}"
}

# Runs web_frame_rate.js in BROWSER at SIZE; Firefox in a window on an Xvfb display of its own.
page_run() {
    local browser="$1" size="$2"
    if [[ $browser == firefox ]]; then
        local home pid
        home=$(mktemp -d)
        start_xvfb 1280x1024x24 "$home/display"
        pid=$started_xvfb
        DISPLAY=":$(head -n 1 "$home/display")" HOME="$home" VESK_BROWSER=firefox \
            NODE_PATH="$web/node/node_modules" node "$bench/web_frame_rate.js" "$web" "$size" || true
        kill $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
        rm -rf "$home"
    else
        # Headless, without the display the native run left behind (its Xvfb is gone).
        # Headless Chromium without its frame limit runs animation frames far ahead of what its
        # GPU process draws and then stalls for seconds: only the display pacing says anything.
        env -u DISPLAY PACINGS=display NODE_PATH="$web/node/node_modules" \
            node "$bench/web_frame_rate.js" "$web" "$size" || true
    fi
}

printf '%-9s %-5s %-6s %-22s %9s %9s %7s %7s %12s %7s %6s %6s\n' size round load who title \
    parts "ratio t" "ratio p" "worst/m@s" alone "own t" "own p"
for size in "${sizes[@]}"; do
    for round in $(seq 1 "$rounds"); do
        load=$(cut -d ' ' -f 1 /proc/loadavg)
        declare -A results=()
        for browser in "${browsers[@]}"; do
            [[ -n $browser ]] || continue
            out=$(page_run "$browser" "$size")
            sed "s/^/# $browser /" <<<"$out" >&2
            for pacing in display unthrottled; do
                alone=$(sed -n "s/^[0-9x]* $pacing: the browser alone \([0-9.]*\) frames\/s/\1/p" <<<"$out")
                results[$browser $pacing]=$(sed -n "s/^[0-9x]* $pacing: title \([0-9.]*\) frames\/s, parts \([0-9.]*\) frames\/s; worst \([0-9.]*\) x median ([0-9]* ms at \([0-9.]*\) s).*/\1 \2 \3@\4 ${alone:-0}/p" <<<"$out")
            done
        done
        run_once "$build" "$size" gl 41
        grep -m1 'drawing with' "$work/stderr" >&2 || true
        read -r ntitle nparts nworst <<<"$(native_figures)"
        for key in "${!results[@]}"; do
            [[ -n ${results[$key]} ]] || continue  # a pacing not measured in that browser
            read -r title parts worst alone <<<"${results[$key]}"
            awk -v size="$size" -v round="$round" -v load="$load" -v who="$key" -v t="$title" \
                -v p="$parts" -v w="$worst" -v nt="$ntitle" -v np="$nparts" -v a="$alone" '
                # The native frame time over the page frame time less the browser alone one;
                # only where no display bounds the browser (both would be at its refresh).
                function own(page, native) {
                    if (who !~ /unthrottled/ || page <= 0 || native <= 0 || a <= page) return "-"
                    return sprintf("%.2f", (1 / native) / (1 / page - 1 / a))
                }
                BEGIN {
                printf "%-9s %-5s %-6s %-22s %9s %9s %7.2f %7.2f %12s %7s %6s %6s\n", size, round,
                    load, who, t, p, (nt > 0 ? t / nt : 0), (np > 0 ? p / np : 0), w, a,
                    own(t, nt), own(p, np) }'
        done
        printf '%-9s %-5s %-6s %-22s %9s %9s %7s %7s %12s\n' "$size" "$round" "$load" "native gl" \
            "$ntitle" "$nparts" "" "" "$nworst"
        unset results
    done
done
