#!/usr/bin/env bash
# The browser build's figures in headless Chromium, as medians of RUNS whole journeys
# (scripts/test-web.sh): the first frame on a first visit, a later visit and offline; a result
# typed in, saved and stored in IndexedDB; the frames while the "XX" list scrolls under a finger;
# recognition of a 4000x3000 photo of the project's generator in the page.
#
#   bench/web/run.sh [SITE] [RUNS]      (default: build-web, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
SITE=${1:-build-web}
RUNS=${2:-3}
all=$(mktemp -d)
trap 'rm -rf "$all"' EXIT
for i in $(seq "$RUNS"); do
    scripts/test-web.sh "$SITE" >"$all/run$i.log" 2>&1 || { tail -20 "$all/run$i.log"; exit 1; }
    cp "$(dirname "$(realpath -m "$SITE")")/build-web-test/out/figures.json" "$all/figures$i.json"
done
python3 - "$all" <<'PY'
import json, pathlib, statistics, sys
runs = [json.loads(p.read_text()) for p in sorted(pathlib.Path(sys.argv[1]).glob('figures*.json'))]
print(f'medians of {len(runs)} runs (ms)')
for key in runs[0]:
    values = [r[key] for r in runs if key in r]
    print(f'  {key:28} {statistics.median(values):8.1f}   ({", ".join(f"{v:.1f}" for v in values)})')
PY
