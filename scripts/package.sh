#!/usr/bin/env bash
# Builds the Debian packages with CPack and prints their paths, one a line:
#   steplog-data_VERSION_all.deb   the catalogue, the digit network, the pictures and icons
#   steplog-cli_VERSION_ARCH.deb   the command line (neither SDL nor OpenCV)
#   steplog_VERSION_ARCH.deb       the app (depends on both)
# The programs are built with the distribution's build flags (dpkg-buildflags, hardening=+all:
# fortify, stack protector, relro and bindnow) in a Release build of their own, stripped; Depends
# are taken from the libraries the programs actually link (dpkg-shlibdeps).
#   scripts/package.sh                    builds in build-package/
#   BUILD_DIR=DIR scripts/package.sh      another folder (configured with those flags when new)
# The packages land in $PACKAGE_DIR (default: the build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTEPLOG_BUILD_TESTS=OFF \
      -DSTEPLOG_BUILD_BENCH=OFF >/dev/null
fi
ninja -C "$BUILD_DIR" ${JOBS:+-j "$JOBS"} >/dev/null
PACKAGE_DIR=$(realpath -m "${PACKAGE_DIR:-$BUILD_DIR}")
mkdir -p "$PACKAGE_DIR"
# CPack installs the already built tree; it must not build "all" again.
cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$PACKAGE_DIR" >"$PACKAGE_DIR/cpack.log" 2>&1 || {
  cat "$PACKAGE_DIR/cpack.log" >&2
  exit 1
}
rm -rf "$PACKAGE_DIR/_CPack_Packages"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
for deb in "steplog-data_${version}_all.deb" "steplog-cli_${version}_${arch}.deb" "steplog_${version}_${arch}.deb"; do
  if [ -f "$PACKAGE_DIR/$deb" ]; then
    echo "$PACKAGE_DIR/$deb"
  elif [ "$deb" != "steplog_${version}_${arch}.deb" ]; then
    echo "package.sh: $PACKAGE_DIR/$deb was not made" >&2
    exit 1
  fi
done
