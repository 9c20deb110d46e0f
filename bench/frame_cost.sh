#!/usr/bin/env bash
# The show's frame cost on both devices, side by side in one run: vesk-capture over ShowTime
# 27-34 s (the parts and the first flash) at three sizes, software and OpenGL (Mesa's llvmpipe
# where there is no GPU). Prints one table row per size, round and device: the capture's median
# and worst wall time per written frame, and the processor time of all its threads per drawn
# frame (the capture draws 60 frames a second from ShowTime 0; processor time is what a busy
# machine does not inflate, and on an idle one cpu / median shows how many cores worked). Then,
# per size, each round's ratio of the medians, software / OpenGL.
# With several rounds the two devices take turns, so a machine whose speed drifts over minutes
# (a shared one does) weighs on both alike, and the spread of the ratios shows how far it moved.
# Usage: bench/frame_cost.sh [BUILD_DIR] [ROUNDS] (from the repository root; ROUNDS 1 if not given)
set -euo pipefail
build="${1:-build}"
rounds="${2:-1}"
capture="$build/tools/capture/vesk-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '| size | round | device | median ms | worst ms | cpu ms per drawn frame |\n'
printf '|---|---|---|---|---|---|\n'
ratios=""
for size in 640x480 1920x1080 3840x2160; do
    line="$size:"
    for round in $(seq "$rounds"); do
        declare -A median=()
        for device in software gl; do
            /usr/bin/time -f '%U %S' -o "$work/time" "$capture" show --from 27 --to 34 --fps 30 \
                --size "$size" --device "$device" --y4m /dev/null 2>"$work/log" >/dev/null
            cost=$(tr '\r' '\n' <"$work/log" |
                       sed -n 's/.*median \([0-9.]*\) ms, worst \([0-9.]*\) ms.*/\1 | \2/p')
            median[$device]=${cost%% |*}
            frames=$(tr '\r' '\n' <"$work/log" |
                         sed -n 's/.* of \([0-9]*\) frames drawn.*/\1/p' | tail -n 1)
            # A run too quick to report its progress drew every 1/60 s from ShowTime 0 to 34.
            frames=${frames:-2041}
            cpu=$(awk -v n="$frames" '{ printf "%.1f", ($1 + $2) * 1000 / n }' "$work/time")
            printf '| %s | %s | %s | %s | %s |\n' "$size" "$round" "$device" "$cost" "$cpu"
        done
        line="$line $(awk -v s="${median[software]}" -v g="${median[gl]}" \
                          'BEGIN { printf "%.2f", s / g }')"
    done
    ratios="$ratios$line"$'\n'
done
printf '\nsoftware / OpenGL, median frame cost, each round:\n%s' "$ratios"
