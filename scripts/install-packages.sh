#!/usr/bin/env bash
# Installs the Debian packages the build needs (with --web, also those of the browser build; with
# --package, those scripts/package.sh needs; with --tests, those the whole test suite needs, the
# browsers' and the package's checks included), through sudo when not root. Packages already
# present are left alone.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libfltk1.3-dev libfreetype-dev
          libfontconfig-dev libpng-dev libepoxy-dev libegl-dev
          libgl1-mesa-dri libegl-mesa0 libglx-mesa0)
# The browser build: emscripten, and dpkg-dev to unpack FreeType's source package; its tests
# and benchmarks drive chromium and Firefox ESR from Node (npm only where no npm comes with the
# machine's Node).
web=(emscripten dpkg-dev chromium firefox-esr)
if ! command -v node >/dev/null; then
    web+=(nodejs)
fi
if ! command -v npm >/dev/null; then
    web+=(npm)
fi
# scripts/package.sh builds the site as well, and the .deb with dpkg-dev's dpkg-shlibdeps and
# dpkg-deb; its own native build has no tests or benchmarks. Its test checks the .deb with lintian
# and installs it into a scratch root (through fakeroot where the suite does not run as root).
package=(emscripten dpkg-dev)
if [[ "${1:-}" == "--tests" ]]; then
    # Firefox ESR runs two of the browser tests besides chromium.
    packages+=(googletest libgtest-dev libbenchmark-dev xvfb xdotool x11-utils ffmpeg fontconfig
               python3 python3-fonttools desktop-file-utils man-db clang-format lintian fakeroot
               "${web[@]}" "${package[@]}")
elif [[ "${1:-}" == "--package" ]]; then
    packages+=("${package[@]}")
elif [[ "${1:-}" == "--web" ]]; then
    packages+=(googletest libgtest-dev libbenchmark-dev "${web[@]}")
else
    # The build always compiles the benchmarks and tests' support code.
    packages+=(googletest libgtest-dev libbenchmark-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
