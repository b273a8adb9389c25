#!/usr/bin/env bash
# Fresh Debian machine to a running Steplog: packages, build, then the app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x build/apps/gui/steplog ]; then
  exec build/apps/gui/steplog "$@"
fi
exec build/apps/cli/steplog-cli catalogue check
