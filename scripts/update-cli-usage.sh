#!/usr/bin/env bash
# Writes the README's steplog-cli usage block again from the program's own descriptions of its
# commands (a test fails while the two differ):
#   scripts/update-cli-usage.sh [build/apps/cli/steplog-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/apps/cli/steplog-cli}
begin='<!-- steplog-cli usage: written by scripts/update-cli-usage.sh -->'
end='<!-- end of steplog-cli usage -->'
grep -qF "$begin" README.md || { echo "update-cli-usage: README.md has no \"$begin\" line" >&2; exit 1; }
usage=$("$cli" __reference markdown)
awk -v begin="$begin" -v end="$end" -v usage="$usage" '
  $0 == begin { print; print ""; print usage; print ""; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' README.md >README.md.new
mv README.md.new README.md
