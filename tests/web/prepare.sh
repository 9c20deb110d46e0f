#!/usr/bin/env bash
# The browser tests' fixture: builds the site (scripts/build-web.sh) into WEB_DIR and installs
# the pinned puppeteer-core into WEB_DIR/node without any browser download.
# Usage: prepare.sh BUILD_DIR WEB_DIR (run from the repository root)
set -euo pipefail
build="$1"
web="$2"
scripts/build-web.sh --native-build "$build" --out "$web"
mkdir -p "$web/node"
cp tests/web/package.json tests/web/package-lock.json "$web/node/"
# Installed once per lock file.
if ! cmp -s tests/web/package-lock.json "$web/node/installed.json"; then
    (cd "$web/node" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
    cp tests/web/package-lock.json "$web/node/installed.json"
fi
