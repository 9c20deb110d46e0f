#!/usr/bin/env bash
# Runs one browser test (tests/web/NAME.test.js) with the fixture's puppeteer-core.
# Usage: run.sh NAME BUILD_DIR WEB_DIR (run from the repository root)
set -euo pipefail
name="$1"
build="$2"
web="$3"
if [[ ! -x /usr/bin/chromium ]]; then
    echo "chromium is not installed (scripts/install-packages.sh --tests installs it)"
    exit 77
fi
NODE_PATH="$web/node/node_modules" exec node "tests/web/$name.test.js" "$build" "$web"
