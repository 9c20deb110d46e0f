#!/usr/bin/env bash
# Builds FreeType for WebAssembly from Debian's own source package (the very version the native
# show links, so the browser draws the same glyph pixels) into build-web/freetype, once.
# The source package comes through a private apt configuration whose deb-src entries are
# derived at run time from the machine's own Debian sources; the system's configuration is
# left untouched.
# Usage: scripts/build-web-freetype.sh [BUILD_WEB_DIR]   (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."

out_dir="$(realpath -m "${1:-build-web}")/freetype"
install_dir="$out_dir/install"
if [[ -f "$install_dir/lib/libfreetype.a" ]]; then
    exit 0
fi
export NODE_PATH=/usr/share/nodejs  # emscripten's tools need Debian's acorn

version=$(dpkg-query -W -f='${source:Version}' libfreetype6 2>/dev/null || true)
apt_dir="$out_dir/apt"
rm -rf "$apt_dir" "$out_dir/source"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$out_dir/source"

# deb-src twins of the machine's Debian entries, in one-line and deb822 form.
found=0
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    if grep -E '^[[:space:]]*deb[[:space:]]' "$file" | grep -q 'debian'; then
        grep -E '^[[:space:]]*deb[[:space:]]' "$file" | grep 'debian' |
            sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$apt_dir/sources/derived.list"
        found=1
    fi
done
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    if grep -q '^URIs:.*debian' "$file"; then
        sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources/$(basename "$file")"
        found=1
    fi
done
if ((found == 0)); then
    echo "build-web-freetype: no Debian apt source found to derive deb-src entries from" >&2
    exit 1
fi

apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
mkdir -p "$apt_dir/cache/archives/partial"
apt-get "${apt_options[@]}" -qq update
package="freetype"
if [[ -n "$version" ]]; then
    package="freetype=$version"
fi
(cd "$out_dir/source" && apt-get "${apt_options[@]}" -qq source "$package" >/dev/null)
source_dir=$(find "$out_dir/source" -mindepth 1 -maxdepth 1 -type d -name 'freetype-*' | head -n1)
if [[ -z "$source_dir" ]]; then
    echo "build-web-freetype: the FreeType source package did not unpack" >&2
    exit 1
fi

emcmake cmake -S "$source_dir" -B "$out_dir/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$install_dir" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$out_dir/build" -j2 >/dev/null
cmake --install "$out_dir/build" >/dev/null
echo "build-web-freetype: FreeType ${version:-(newest)} built into $install_dir"
