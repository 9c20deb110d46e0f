#!/usr/bin/env bash
# The live show's frame rate, counted where frames are shown: vesk2002 fullscreen under Xvfb in
# the display's largest mode without retrace, each frame logged by the present counter (an
# LD_PRELOAD shim from the measuring tools) and timed by bench/present_timer.c. In each round
# and size the device choices take turns (the default choice, --device gl, --device software),
# and for ShowTime 5-20 s (title), 26-30 (parts), 31-33 (first flash) and 34-42 (after) it prints
# frames/s, the share of the time spent inside the present call, and the processor time of the
# presenting thread, of the whole show (in cores) and of the X server.
# Usage: PRESENT_COUNTER=FILE.c bench/live_frame_rate.sh BUILD_DIR [ROUNDS [WxH...]]
#   FILE.c: the present counter's source, an LD_PRELOAD shim that logs the time of every
#   SDL_GL_SwapWindow, SDL_RenderPresent or SDL_UpdateWindowSurface[Rects], one line each, in
#   seconds, to $PRESENT_LOG. Sizes default to 1920x1080 and 3840x2160.
#   CHOICES="gl" ... runs only those choices (default, gl, software);
#   WINDOWED=1 ... runs windowed instead of fullscreen;
#   GALLIUM_NOOP=1 ... makes Mesa skip the GPU's work: the processor's side of OpenGL alone.
set -euo pipefail
build="$1"
rounds="${2:-1}"
shift $(($# >= 2 ? 2 : 1))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1920x1080 3840x2160)
read -r -a choices <<<"${CHOICES:-default gl software}"
source "$(dirname "$0")/live_show_run.sh"

printf '%-9s %-5s %-8s %-12s %8s %9s %9s %9s %9s\n' size round choice ShowTime \
    frames/s "in call" presenter "show cpu" "X server"
for size in "${sizes[@]}"; do
    for round in $(seq 1 "$rounds"); do
        for choice in "${choices[@]}"; do
            run_once "$build" "$size" "$choice" 43
            python3 - "$work/frames.log" "$work/times.log" "$size" "$round" "$choice" \
                "$(grep -m1 'drawing with' "$work/stderr" || true)" <<'PY'
import sys
frames = [float(line) for line in open(sys.argv[1]) if line.strip()]
times = [[float(v) for v in line.split()] for line in open(sys.argv[2]) if line.strip()]
size, round_, choice, line = sys.argv[3:7]
print(f"# {size} round {round_} {choice}: {line}")
if len(frames) < 7 or len(times) < 7:
    print("# too few frames"); sys.exit(0)
start_frames, start_times = frames[5], times[5][1]
for label, a, b in (("5-20 title", 5, 20), ("26-30 parts", 26, 30),
                    ("31-33 flash", 31, 33), ("34-42 after", 34, 42)):
    count = sum(a <= t - start_frames < b for t in frames)
    rows = [r for r in times if a <= r[1] - start_times < b]
    span = b - a
    if len(rows) < 2:
        print(f"{size:<9} {round_:<5} {choice:<8} {label:<12} {count / span:8.1f}"); continue
    inside = sum(r[1] - r[0] for r in rows) / span
    wall = rows[-1][1] - rows[0][1]
    presenter = (rows[-1][2] - rows[0][2]) / wall
    show = (rows[-1][3] - rows[0][3]) / wall
    server = (rows[-1][4] - rows[0][4]) / wall
    print(f"{size:<9} {round_:<5} {choice:<8} {label:<12} {count / span:8.1f} {inside:8.0%} "
          f"{presenter:8.0%} {show:9.2f} {server:8.0%}")
PY
        done
    done
done
