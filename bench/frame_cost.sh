#!/usr/bin/env bash
# The show's frame cost on both devices, side by side in one run: vesk-capture over ShowTime
# 27-34 s (the parts and the first flash) at three sizes, software and OpenGL (Mesa's llvmpipe
# where there is no GPU). Prints one table row per size and device.
# Usage: bench/frame_cost.sh [BUILD_DIR] (from the repository root)
set -euo pipefail
build="${1:-build}"
capture="$build/tools/capture/vesk-capture"
printf '| size | device | median ms | worst ms |\n|---|---|---|---|\n'
for size in 640x480 1920x1080 3840x2160; do
    for device in software gl; do
        cost=$("$capture" show --from 27 --to 34 --fps 30 --size "$size" --device "$device" \
                   --y4m /dev/null 2>&1 >/dev/null | sed -n 's/.*median \([0-9.]*\) ms, worst \([0-9.]*\) ms.*/\1 | \2/p')
        printf '| %s | %s | %s |\n' "$size" "$device" "$cost"
    done
done
