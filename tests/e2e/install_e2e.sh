#!/usr/bin/env bash
# `cmake --install` lays out the programs, the desktop entry, the icons and the manual pages
# under a prefix; the entry is valid, both pages render, the installed programs run.
# Usage: install_e2e.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
found=$(cd "$prefix" && find . -type f | sort)
expected=$(sort <<'LIST'
./bin/vesk2002
./bin/vesk-capture
./share/applications/vesk2002.desktop
./share/icons/hicolor/16x16/apps/vesk2002.png
./share/icons/hicolor/24x24/apps/vesk2002.png
./share/icons/hicolor/32x32/apps/vesk2002.png
./share/icons/hicolor/48x48/apps/vesk2002.png
./share/icons/hicolor/64x64/apps/vesk2002.png
./share/icons/hicolor/128x128/apps/vesk2002.png
./share/icons/hicolor/256x256/apps/vesk2002.png
./share/man/man1/vesk-capture.1
./share/man/man6/vesk2002.6
LIST
)
if [[ "$found" != "$expected" ]]; then
    echo "installed files differ from the expected list:"
    diff <(echo "$expected") <(echo "$found") || true
    exit 1
fi

# Each icon is a PNG of the size its folder names.
for icon in "$prefix"/share/icons/hicolor/*/apps/vesk2002.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$icon")
    [[ "$actual" == "$size" ]] || { echo "$icon is $actual"; exit 1; }
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/vesk2002.desktop"
else
    echo "desktop-file-validate missing (desktop-file-utils): the entry is not validated"
fi
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/vesk2002.desktop")
[[ -x "$prefix/bin/$exec_line" ]] || { echo "the entry runs '$exec_line', not installed"; exit 1; }

for page in share/man/man6/vesk2002.6 share/man/man1/vesk-capture.1; do
    rendered=$(MANWIDTH=80 man -l --warnings "$prefix/$page" 2>"$prefix/warnings")
    if [[ -s "$prefix/warnings" ]] || ! grep -q "^NAME" <<<"$rendered" ||
        ! grep -q "^SYNOPSIS" <<<"$rendered"; then
        echo "$page does not render cleanly:"; cat "$prefix/warnings"; exit 1
    fi
done

grep -qx "vesk2002 [0-9.]*" <<<"$("$prefix/bin/vesk2002" --version)"
grep -qx "vesk-capture [0-9.]*" <<<"$("$prefix/bin/vesk-capture" --version)"
grep -q "^usage: vesk2002" <<<"$("$prefix/bin/vesk2002" --help)"
echo "install layout ok"
