#!/usr/bin/env bash
# Builds Steplog for the browser: the libraries (scripts/build-web-deps.sh, cached), the app with
# Debian's Emscripten, and the site in build-web/ (serve that folder, with the headers below).
#
#   scripts/build-web.sh [OUT]        (default: build-web)
#
# The pictures of the resources are made by the desktop build's generators: a desktop build in
# $STEPLOG_HOST_BUILD (default: build) is configured when missing and its assets made.
#
# The page needs shared memory for the app's threads: the server must send
#   Cross-Origin-Opener-Policy: same-origin
#   Cross-Origin-Embedder-Policy: require-corp
# (scripts/serve-web.py does).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$(realpath -m "${1:-build-web}")
HOST=$(realpath -m "${STEPLOG_HOST_BUILD:-build}")
JOBS=${STEPLOG_JOBS:-5}
export NODE_PATH=/usr/share/nodejs EM_FROZEN_CACHE=1

t0=$SECONDS
scripts/build-web-deps.sh "$OUT/deps"
DEPS=$OUT/deps

if [ ! -f "$HOST/build.ninja" ]; then
    cmake -S . -B "$HOST" -G Ninja -DSTEPLOG_WERROR=ON >/dev/null
fi
ninja -C "$HOST" -j"$JOBS" steplog_assets >/dev/null
[ -f "$HOST/resources/Tracklist.json" ] || { echo "build-web: no resources in $HOST/resources" >&2; exit 1; }

# The fallback face for CJK text (made once; again when its script changes).
FALLBACK=$OUT/fonts/NotoSansCJK-Fallback.otf
if [ ! -f "$FALLBACK" ] || [ scripts/web-fallback-font.py -nt "$FALLBACK" ]; then
    mkdir -p "$OUT/fonts"
    /usr/bin/python3 -c 'import fontTools' 2>/dev/null ||
        { echo "build-web: the fallback face needs python3-fonttools (apt-get install python3-fonttools)" >&2; exit 1; }
    /usr/bin/python3 scripts/web-fallback-font.py "$FALLBACK.tmp" && mv "$FALLBACK.tmp" "$FALLBACK"
fi

export PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig:$DEPS/share/pkgconfig
unset PKG_CONFIG_PATH
emcmake cmake -S . -B "$OUT/app" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTEPLOG_WERROR=ON \
    -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_FIND_ROOT_PATH="$DEPS" -DSTEPLOG_WEB_RESOURCES="$HOST/resources" -DSTEPLOG_WEB_FALLBACK_FONT="$FALLBACK" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >"$OUT/app-configure.log" 2>&1 ||
    { tail -40 "$OUT/app-configure.log"; exit 1; }
ninja -C "$OUT/app" -j"$JOBS" steplog-web

# The site: the page, the app, its worker script and packaged resources, the icons and the
# banners (loaded one by one, as the lists show them).
cp web/index.html web/steplog-web.js web/manifest.webmanifest "$OUT/"
for f in steplog.js steplog.wasm steplog.worker.js steplog.data; do cp "$OUT/app/apps/web/$f" "$OUT/"; done
mkdir -p "$OUT/icons" "$OUT/resources"
cp "$HOST/resources/AppIcon/256x256.png" "$HOST/resources/AppIcon/512x512.png" "$OUT/icons/"
rm -rf "$OUT/resources/Banners"
cp -r "$HOST/resources/Banners" "$OUT/resources/Banners"
version=$(cat "$OUT"/steplog.{js,wasm,data,worker.js} "$OUT"/index.html "$OUT"/steplog-web.js | sha256sum | cut -c1-16)
sed "s/@STEPLOG_WEB_VERSION@/$version/" web/sw.js >"$OUT/sw.js"
echo "build-web: $OUT ready ($((SECONDS - t0)) s); sizes:"
(cd "$OUT" && for f in steplog.wasm steplog.data steplog.js steplog.worker.js index.html steplog-web.js; do
    printf '  %-18s %8d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done)
