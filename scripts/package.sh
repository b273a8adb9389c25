#!/usr/bin/env bash
# Builds the Debian package steplog_VERSION_ARCH.deb with CPack: the programs stripped, the
# resources, desktop entry, icons, AppStream metadata and manual pages, and Depends taken from the
# libraries the programs actually link (dpkg-shlibdeps). Prints the package's path.
#   scripts/package.sh                    a Release build of the programs only, in build-package/
#   BUILD_DIR=build scripts/package.sh    packages an existing build as it is (CI reuses its test build)
# The package lands in $PACKAGE_DIR (default: the build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTEPLOG_BUILD_TESTS=OFF \
    -DSTEPLOG_BUILD_BENCH=OFF >/dev/null
fi
ninja -C "$BUILD_DIR" ${JOBS:+-j "$JOBS"} >/dev/null
PACKAGE_DIR=$(realpath -m "${PACKAGE_DIR:-$BUILD_DIR}")
mkdir -p "$PACKAGE_DIR"
# CPack installs the already built tree; it must not build "all" again for a test build.
cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$PACKAGE_DIR" >"$PACKAGE_DIR/cpack.log" 2>&1 || {
  cat "$PACKAGE_DIR/cpack.log" >&2
  exit 1
}
rm -rf "$PACKAGE_DIR/_CPack_Packages"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")
deb="$PACKAGE_DIR/steplog_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
