#!/usr/bin/env bash
# Runs one browser test (tests/web/NAME.test.js) with the fixture's puppeteer-core, in headless
# chromium; with VESK_BROWSER=firefox in Firefox ESR instead, in a window on a private Xvfb
# display (headless, Firefox offers no WebGL). Skipped (77) where the browser is not installed.
# With VESK_SITE_URL=http://HOST:PORT the site comes from the server there (tests/web/browser.js).
# Usage: run.sh NAME BUILD_DIR WEB_DIR (run from the repository root)
set -euo pipefail
name="$1"
build="$2"
web="$3"
export NODE_PATH="$web/node/node_modules"
if [[ ${VESK_BROWSER:-} == firefox ]]; then
    if [[ ! -x /usr/bin/firefox-esr ]]; then
        echo "firefox-esr is not installed"
        exit 77
    fi
    home=$(mktemp -d)
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" \
        >"$home/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
    for _ in $(seq 1 300); do
        [[ -s "$home/display" ]] && break
        sleep 0.1
    done
    # Firefox keeps its profile and caches in the home: one of the test's own.
    DISPLAY=":$(head -n 1 "$home/display")" HOME="$home" node "tests/web/$name.test.js" "$build" "$web"
    exit
fi
if [[ ! -x /usr/bin/chromium ]]; then
    echo "chromium is not installed (scripts/install-packages.sh --tests installs it)"
    exit 77
fi
exec node "tests/web/$name.test.js" "$build" "$web"
