#!/usr/bin/env bash
# Checks the sources' formatting, builds everything (Release) and runs every test, end-to-end
# tests under Xvfb included.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh --tests
scripts/check-format.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
