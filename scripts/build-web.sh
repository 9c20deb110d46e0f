#!/usr/bin/env bash
# Builds the show for the browser into build-web/site/: index.html, the page's script, and
# vesk2002.js + vesk2002.wasm (the show with its media inside). Any static web server can host
# the folder (scripts/serve-web.sh serves it locally).
# Usage: scripts/build-web.sh [--native-build DIR] [--out DIR]
#   --native-build: the native build whose embedding step makes the media source (default: build;
#                   configured here when absent)
#   --out:          where everything goes (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."

native=build
out=build-web
while (($#)); do
    case "$1" in
        --native-build) native="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        *) echo "usage: $0 [--native-build DIR] [--out DIR]" >&2; exit 2 ;;
    esac
done
native=$(realpath -m "$native")
out=$(realpath -m "$out")
export NODE_PATH=/usr/share/nodejs  # emscripten's tools need Debian's JavaScript modules
jobs=$(nproc)

# The media are embedded by the native build's own step (its host tools pack and embed them).
if [[ ! -f "$native/CMakeCache.txt" ]]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" --target vesk_data -j"$jobs" >/dev/null

scripts/build-web-freetype.sh "$out"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S hosts/web -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DVESK_EMBEDDED_MEDIA="$native/data/embedded_media.cpp" \
    -DVESK_FREETYPE_DIR="$out/freetype/install" >/dev/null
cmake --build "$out/wasm" -j"$jobs"

mkdir -p "$out/site"
cp hosts/web/site/* "$out/site/"
cp "$out/wasm/vesk2002.js" "$out/wasm/vesk2002.wasm" "$out/site/"
echo "build-web: the page is in $out/site"
