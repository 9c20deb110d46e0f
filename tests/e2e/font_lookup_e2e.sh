#!/bin/bash
# The display font, once placed in a user's fonts folder, is found by fontconfig under its
# family name; and the committed font is exactly what its generator makes of the glyphs.
# Usage: font_lookup_e2e.sh BUILD_DIR (run from the repository root).
set -euo pipefail

font=data/font/AsseenonTV.ttf
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

mkdir -p "$home/data/fonts" "$home/cache"
cp "$font" "$home/data/fonts/AsseenonTV.ttf"
found=$(HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        fc-match -f '%{family}|%{style}|%{postscriptname}|%{file}' "As seen on TV:bold")
expected="As seen on TV|Regular|AsseenonTV|$home/data/fonts/AsseenonTV.ttf"
if [[ "$found" != "$expected" ]]; then
  echo "fontconfig found '$found', expected '$expected'" >&2
  exit 1
fi

# Without the installed file the family is unknown and fontconfig substitutes another face.
missing=$(HOME=$home XDG_DATA_HOME=$home/empty XDG_CACHE_HOME=$home/cache \
          fc-match -f '%{family}' "As seen on TV")
if [[ "$missing" == "As seen on TV" ]]; then
  echo "the face is installed system-wide; the lookup above proves nothing" >&2
  exit 1
fi

if /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  /usr/bin/python3 tools/font/build_font.py "$home/rebuilt.ttf"
  cmp "$font" "$home/rebuilt.ttf" || { echo "$font is stale: regenerate it" >&2; exit 1; }
else
  echo "python3-fonttools not installed: regeneration check skipped"
fi
echo "font lookup ok"
