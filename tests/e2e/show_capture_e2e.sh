#!/usr/bin/env bash
# vesk-capture show: one PNG per asked time at the asked size, the same bytes on every run.
# Usage: show_capture_e2e.sh BUILD_DIR (run from the repository root).
set -euo pipefail
build="$1"
capture="$build/tools/capture/vesk-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The capture reads its font from the executable and writes nothing into a home; should that
# change, it writes into a home of this test's own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"

for run in first second; do
    "$capture" show --at 1,10,24 --size 320x240 --out "$work/$run" >/dev/null
done
for name in at_1.000.png at_10.000.png at_24.000.png; do
    [[ -s "$work/first/$name" ]] || { echo "missing $name"; exit 1; }
    cmp "$work/first/$name" "$work/second/$name" || { echo "$name differs between runs"; exit 1; }
done
[[ ! -e "$work/home" ]] || { echo "the capture wrote into the home"; exit 1; }
echo "three frames, identical on both runs, nothing written into the home"

# A span with its sound: the same bytes on every run, and the sound is the music from the first
# frame's ShowTime (the music starts at ShowTime 0), lasting as long as the 11 frames.
for run in first second; do
    "$capture" show --from 1 --to 2 --fps 10 --size 64x48 --y4m "$work/$run.y4m" \
        --wav "$work/$run.wav" 2>/dev/null
done
cmp "$work/first.y4m" "$work/second.y4m" || { echo "video differs between runs"; exit 1; }
cmp "$work/first.wav" "$work/second.wav" || { echo "sound differs between runs"; exit 1; }
"$capture" music --seconds 2.1 --wav "$work/music.wav"
bytes_per_second=$((44100 * 4))
size=$(stat -c %s "$work/first.wav")
[[ $size -eq $((44 + bytes_per_second * 11 / 10)) ]] || { echo "sound is $size bytes"; exit 1; }
cmp -n $((size - 44)) -i 44:$((44 + bytes_per_second)) "$work/first.wav" "$work/music.wav" ||
    { echo "the sound is not the music heard from ShowTime 1"; exit 1; }
echo "a span with its sound, identical on both runs and in step with the music"
