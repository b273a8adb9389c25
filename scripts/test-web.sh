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
cp web/test/package.json web/test/journey.mjs web/test/flows.mjs "$NODE_DIR/"
# The desktop's scripted flows, served for the page's "?script=NAME".
rm -rf "$SITE/flows" && cp -r tests/shell/flows "$SITE/flows"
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

# A WebDAV server for the backup, rclone's, behind the CORS proxy that lets the page in. The
# password is a fresh random one, handed over in the environment (not on command lines).
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
if command -v rclone >/dev/null; then
    dav_root=$(mktemp -d)
    dav_port=$(free_port)
    export STEPLOG_TEST_DAV_USER=player STEPLOG_TEST_DAV_ROOT=$dav_root
    STEPLOG_TEST_DAV_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
    export STEPLOG_TEST_DAV_PASSWORD
    RCLONE_USER=player RCLONE_PASS=$STEPLOG_TEST_DAV_PASSWORD RCLONE_CONFIG=/dev/null \
        rclone serve webdav "$dav_root" --addr "127.0.0.1:$dav_port" --log-level ERROR &
    dav=$!
    proxy_file=$(mktemp)
    python3 scripts/cors-proxy.py "http://127.0.0.1:$port" "http://127.0.0.1:$dav_port" >"$proxy_file" &
    proxy=$!
    trap 'kill $server $dav $proxy 2>/dev/null; rm -rf "$port_file" "$proxy_file" "$dav_root"' EXIT
    for _ in $(seq 50); do [ -s "$proxy_file" ] && python3 -c "import socket; socket.create_connection(('127.0.0.1', $dav_port))" 2>/dev/null && break; sleep 0.2; done
    export STEPLOG_TEST_DAV_URL="http://127.0.0.1:$(cat "$proxy_file")/Steplog/"
else
    echo "test-web: rclone is missing (apt-get install rclone): the backup is not tried"
fi
# A 4000x3000 photo of the project's generator, for the recognition figure.
GEN=${STEPLOG_HOST_BUILD:-build}/tools/score-photo-gen/score-photo-gen
if [ -x "$GEN" ]; then
    big=$NODE_DIR/photos
    if [ ! -f "$big/photo00000.jpg" ]; then
        rm -rf "$big"
        "$GEN" --out "$big" --count 1 --seed 4242 --tier typical --path camera --fonts test --sizes 4000x3000 >/dev/null
    fi
    export STEPLOG_TEST_BIG_PHOTO=$big/photo00000.jpg
fi
status=0
node "$NODE_DIR/journey.mjs" "http://127.0.0.1:$port/" "$OUT" "$PWD/tests/data/recognition/clean-gallery.jpg" || status=1
# The same flows the desktop replays (tests/shell/run-flows.sh), each chain on an empty data folder.
node "$NODE_DIR/flows.mjs" "http://127.0.0.1:$port/" "$OUT/flows" "$PWD/tests/shell/flows" || status=1
echo "test-web: screenshots and figures in $OUT, the flows' logs and screenshots in $OUT/flows"
exit $status
