#!/usr/bin/env bash
# The whole show under the sanitizers: ThreadSanitizer (build-tsan), then AddressSanitizer with
# UndefinedBehaviorSanitizer (build-asan). Each runs vesk-capture over the first 60 s of the
# show (pictures and sound) on the software device and over 30 s on OpenGL, and the real
# vesk2002 under Xvfb for 30 s on each device, quit with Escape. The first report stops the run
# with an error.
# Usage: scripts/check-sanitizers.sh [thread | address,undefined]...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh --tests

kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(thread address,undefined)
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt"
# A distinct exit code: the show itself ends with 1, which is ASan's default.
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 exitcode=23"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

for kind in "${kinds[@]}"; do
    if [[ $kind == thread ]]; then dir=build-tsan; else dir=build-asan; fi
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE="$kind" >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target vesk-capture vesk2002

    echo "== $kind: vesk-capture over the first 60 s"
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        "$dir/tools/capture/vesk-capture" show --from 0 --to 60 --fps 10 --size 320x240 \
        --y4m /dev/null --wav "$home/sound.wav"
    # Mesa's llvmpipe keeps a few small blocks allocated from its generated code, which the
    # leak check can neither name nor suppress: leaks are checked in the run above.
    echo "== $kind: vesk-capture over 30 s on OpenGL"
    ASAN_OPTIONS="$ASAN_OPTIONS detect_leaks=0" \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        "$dir/tools/capture/vesk-capture" show --from 0 --to 30 --fps 10 --size 320x240 \
        --device gl --y4m /dev/null

    # The leak check belongs to the capture run above, which runs all of our code but the font's
    # installation and lookup by name (the capture reads the font from the executable): in the real
    # show SDL unloads the X11 and desktop-bus libraries it opened before the check runs, so
    # their leftovers cannot be traced to a library to suppress.
    for device in software gl; do
        echo "== $kind: vesk2002 under Xvfb for 30 s ($device)"
        ASAN_OPTIONS="$ASAN_OPTIONS detect_leaks=0" VESK_SHOW_SECONDS=30 \
            bash tests/e2e/show_escape_e2e.sh "$dir" --device "$device"
    done
done
echo "no sanitizer reports"
