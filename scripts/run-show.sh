#!/usr/bin/env bash
# Builds the show (Release) and runs it. Quit it with Escape.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target vesk2002 -j"$(nproc)"
exec build/app/vesk2002
