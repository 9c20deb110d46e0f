#!/usr/bin/env bash
# The show's text is drawn in its own face whatever the user's fonts folder and fontconfig's
# set-up hold: a title frame made the way the show finds its font (installed into the fonts
# folder, looked up by name) equals the one made from the built-in bytes, with a home that
# cannot be written, a foreign file or a cut-off copy under the font's name, and a fontconfig
# configuration that does not scan the user's fonts folder (on the first run and the next).
# Usage: show_font_e2e.sh BUILD_DIR (run from the repository root)
set -euo pipefail
capture="$1/tools/capture/vesk-capture"
font=data/font/AsseenonTV.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
foreign=$(fc-match -f '%{file}' sans)
if [[ -z "$foreign" ]] || cmp -s "$foreign" "$font"; then
    echo "no other font on the machine to plant"
    exit 77
fi

# A title frame (text on screen at 3 s) of a capture run in the given home, with the font
# found as the show finds it; stderr kept in $work/log.
title_frame() {
    local home="$1" out="$2"
    shift 2
    rm -rf "$out"
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$@" \
        "$capture" show --at 3 --size 320x240 --font installed --out "$out" \
        >/dev/null 2>"$work/log" ||
        { echo "capture failed:"; cat "$work/log"; exit 1; }
}

expect_title() {
    local what="$1" fallback="$2"
    if ! cmp -s "$work/reference/"*.png "$work/frame/"*.png; then
        echo "$what: the title differs from the one in the built-in font"; cat "$work/log"; exit 1
    fi
    if [[ $fallback == yes ]] && ! grep -q "drawing text from the built-in copy" "$work/log"; then
        echo "$what: no word of the built-in font on stderr"; cat "$work/log"; exit 1
    fi
    if [[ $fallback == no ]] && grep -q "built-in copy" "$work/log"; then
        echo "$what: fell back to the built-in font where the installed one should serve"
        cat "$work/log"; exit 1
    fi
    echo "$what: title as in the built-in font"
}

"$capture" show --at 3 --size 320x240 --out "$work/reference" >/dev/null 2>&1

home="$work/fresh"
title_frame "$home" "$work/frame"
expect_title "fresh home" no
cmp "$font" "$home/data/fonts/AsseenonTV.ttf"
title_frame "$home" "$work/frame"
expect_title "fresh home, second run" no

home="$work/unwritable"
mkdir -p "$home"
touch "$home/data"  # XDG_DATA_HOME is a plain file: no fonts folder can be made
title_frame "$home" "$work/frame"
expect_title "fonts folder cannot be made" yes

home="$work/foreign"
mkdir -p "$home/data/fonts"
cp "$foreign" "$home/data/fonts/AsseenonTV.ttf"
title_frame "$home" "$work/frame"
expect_title "foreign file under the name" yes
cmp "$foreign" "$home/data/fonts/AsseenonTV.ttf" || { echo "the foreign file was changed"; exit 1; }

home="$work/truncated"
mkdir -p "$home/data/fonts"
head -c 4096 "$font" >"$home/data/fonts/AsseenonTV.ttf"
title_frame "$home" "$work/frame"
expect_title "cut-off copy of ours" no
cmp "$font" "$home/data/fonts/AsseenonTV.ttf" || { echo "the cut-off copy was not rewritten"; exit 1; }

# fontconfig set up with the system's fonts and rules only: the user's folder is never scanned.
home="$work/narrow"
mkdir -p "$home"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$work/fc-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
title_frame "$home" "$work/frame" FONTCONFIG_FILE="$work/fonts.conf"
expect_title "fontconfig without the user's folder" no
title_frame "$home" "$work/frame" FONTCONFIG_FILE="$work/fonts.conf"
expect_title "fontconfig without the user's folder, second run" no
echo "the title is always drawn in the show's own face"
