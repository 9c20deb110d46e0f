#!/usr/bin/env bash
# Builds the show and vesk-capture (Release) and runs the show. Quit it with Escape.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target vesk2002 vesk-capture -j"$(nproc)"
exec build/hosts/desktop/vesk2002
