#!/usr/bin/env bash
# Fresh Debian machine to a full test run: packages, build (warnings as errors), every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
BUILD_DIR=${BUILD_DIR:-build} scripts/build.sh -DSTEPLOG_WERROR=ON
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 600
