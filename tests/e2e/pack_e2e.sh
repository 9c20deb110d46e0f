#!/usr/bin/env bash
# vesk-pack: a palette PNG (with a transparent entry) and a recipe table become an archive whose
# picture chunk holds the PNG's colours and rows, pictures first; bad inputs fail with a message.
# Usage: pack_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
pack="$build/tools/pack/vesk-pack"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 4 x 3 palette PNG (rows: A, B, A) and a 17-colour one, written with the standard library.
/usr/bin/python3 - "$work" <<'PY'
import struct, sys, zlib
def png(path, width, height, palette, alpha, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if alpha:
        data += chunk(b"tRNS", bytes(alpha))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
folder = sys.argv[1]
png(folder + "/small.png", 4, 3, [(255, 0, 0), (0, 128, 255), (1, 2, 3)], [255, 255, 0],
    [[0, 1, 2, 0], [1, 1, 1, 1], [0, 1, 2, 0]])
png(folder + "/many.png", 17, 1, [(i, i, i) for i in range(17)], None, [list(range(17))])
PY
cat > "$work/recipes.txt" <<'TXT'
# comment line
TEX   PastePicture  7 =  0 0 0   0 0 0 0   513  PIC
TEX   Blur          7 *  0 0 0   2 0 0 0     0  -
TXT

"$pack" "$work/archive.bin" "$work/recipes.txt" "PIC=$work/small.png"
/usr/bin/python3 - "$work/archive.bin" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[0] == 2, data[0]
tag, kind, length = data[1:5], data[5:6], struct.unpack("<I", data[6:10])[0]
assert (tag, kind) == (b"PIC\0", b"P"), (tag, kind)
picture = data[10:10 + length]
assert struct.unpack("<HH", picture[:4]) == (4, 3) and picture[4:5] == b"2"
palette = struct.unpack("<16I", picture[5:69])
assert palette[:3] == (0xFFFF0000, 0xFF0080FF, 0x00010203) and set(palette[3:]) == {0}, palette
assert picture[69:] == bytes([255, 0x01, 0x20, 255, 0x11, 0x11, 0]), picture[69:].hex()
recipe = data[10 + length:]
assert recipe[:4] == b"TEX\0" and recipe[4:5] == b"T"
payload = recipe[9:]
assert struct.unpack("<I", recipe[5:9])[0] == len(payload) == 33
assert payload[0] == 2
assert payload[1:17] == bytes([8, 7, ord("="), 0, 0, 0, 0, 0, 0, 0, 1, 2]) + b"PIC\0"
assert payload[17:33] == bytes([20, 7, ord("*"), 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0])
PY

expect_failure() {
    local what="$1" pattern="$2"
    shift 2
    local status=0
    "$@" 2>"$work/error" || status=$?
    if [[ $status -eq 0 ]] || ! grep -q -- "$pattern" "$work/error"; then
        echo "$what: expected a failure saying '$pattern', got status $status:"
        cat "$work/error"
        exit 1
    fi
}
printf 'TEX Blur 7 = 0 0 0 2 0 0 0 0 -\nTEX Swirl 7 = 0 0 0 2 0 0 0 0 -\n' >"$work/bad.txt"
expect_failure "unknown operation" "line 2: unknown operation 'Swirl'" \
    "$pack" "$work/out.bin" "$work/bad.txt"
printf 'TEX Blur 7 = 0 0 0 256 0 0 0 0 -\n' >"$work/bad.txt"
expect_failure "byte out of range" "line 1: bad p0 '256'" "$pack" "$work/out.bin" "$work/bad.txt"
printf 'A Nop 7 = 0 0 0 0 0 0 0 0 -\nB Nop 7 = 0 0 0 0 0 0 0 0 -\nA Nop 7 = 0 0 0 0 0 0 0 0 -\n' \
    >"$work/bad.txt"
expect_failure "split recipe" "line 3: recipe A is split" "$pack" "$work/out.bin" "$work/bad.txt"
expect_failure "17 colours" "at most 16 colours" \
    "$pack" "$work/out.bin" "$work/recipes.txt" "MANY=$work/many.png"
expect_failure "tag used twice" "the tag TEX is used twice" \
    "$pack" "$work/out.bin" "$work/recipes.txt" "TEX=$work/small.png"
expect_failure "missing picture" "cannot read the PNG" \
    "$pack" "$work/out.bin" "$work/recipes.txt" "PIC=$work/none.png"
echo "picture and recipes packed byte for byte; bad inputs refused"
