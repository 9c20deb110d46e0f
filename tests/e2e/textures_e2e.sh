#!/usr/bin/env bash
# vesk-capture textures: one RGBA PNG per recipe (GAY without its zero byte), the mip levels
# halving down to 1 x 1, the same bytes on a second run, and a usage error without --out.
# Usage: textures_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
capture="$build/tools/capture/vesk-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$capture" textures --out "$work/a" --mips
"$capture" textures --out "$work/b" --mips

recipes="RING BROW dzgn BALL BACK LOGG BARS NOIS CIRC JUDO GAY POWR PEAC"
expected=""
for tag in $recipes; do
    expected+="$tag.png 256"$'\n'
    size=256
    for level in 1 2 3 4 5 6 7 8; do
        size=$((size / 2))
        expected+="$tag.$level.png $size"$'\n'
    done
done

# Every file's name and side, read from its header (RGBA, 8 bits, square).
actual=$(/usr/bin/python3 - "$work/a" <<'PY'
import os, struct, sys
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), "rb") as f:
        head = f.read(33)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", name
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    assert width == height and depth == 8 and colour == 6, (name, width, height, depth, colour)
    print(name, width)
PY
)
expected=$(printf '%s' "$expected" | LC_ALL=C sort)
actual=$(echo "$actual" | LC_ALL=C sort)
if [[ "$actual" != "$expected" ]]; then
    echo "unexpected texture files:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

if ! diff -r "$work/a" "$work/b" >/dev/null; then
    echo "two runs wrote different files"
    exit 1
fi

status=0
"$capture" textures --mips 2>/dev/null || status=$?
if [[ $status -ne 2 ]]; then
    echo "expected exit code 2 without --out, got $status"
    exit 1
fi
echo "13 textures with 8 mip levels each, identical on a second run"
