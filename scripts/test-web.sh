#!/usr/bin/env bash
# The browser build's journey in Debian's Chromium, headless: serves the site on 127.0.0.1 and
# drives it with puppeteer-core (from npm, kept in the site's build folder).
#
#   scripts/test-web.sh [SITE]      (default: build-web; skipped when it holds no build)
set -euo pipefail
cd "$(dirname "$0")/.."
SITE=$(realpath -m "${1:-build-web}")
if [ ! -f "$SITE/steplog.wasm" ]; then
    echo "test-web: no browser build in $SITE (scripts/build-web.sh makes one); skipped"
    exit 0
fi
command -v chromium >/dev/null || { echo "test-web: chromium is missing (apt-get install chromium)" >&2; exit 1; }
NODE_DIR=$SITE/../build-web-test
mkdir -p "$NODE_DIR"
cp web/test/package.json web/test/journey.mjs "$NODE_DIR/"
if [ ! -d "$NODE_DIR/node_modules/puppeteer-core" ]; then
    (cd "$NODE_DIR" && npm install --no-audit --no-fund --silent >/dev/null)
fi
OUT=$NODE_DIR/out
rm -rf "$OUT" && mkdir -p "$OUT"
port_file=$(mktemp)
python3 scripts/serve-web.py "$SITE" >"$port_file" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$port_file"' EXIT
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")
node "$NODE_DIR/journey.mjs" "http://127.0.0.1:$port/" "$OUT" "$PWD/tests/data/recognition/clean-gallery.jpg"
echo "test-web: screenshots and figures in $OUT"
