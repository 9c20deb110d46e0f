#!/usr/bin/env bash
# Serves the page scripts/build-web.sh built on 127.0.0.1 with Python's http.server and prints
# the address to open. Any static web server does as well: the page needs no special headers.
# Usage: scripts/serve-web.sh [SITE_DIR] [PORT]   (defaults: build-web/site, 8002)
set -euo pipefail
cd "$(dirname "$0")/.."
site="${1:-build-web/site}"
port="${2:-8002}"
if [[ ! -f "$site/index.html" ]]; then
    echo "serve-web: no page in $site (scripts/build-web.sh builds it)" >&2
    exit 1
fi
echo "vesk2002 in a browser: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
