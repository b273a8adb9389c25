#!/bin/bash
# The app's scripted flows, run through the real binary headless: first run, a typed result, a
# restart that finds it again. Checks the profile with steplog-cli and the screenshots' presence.
set -euo pipefail
app=$1 cli=$2 flows=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$app" --data-dir "$work/data" --headless --script "$flows/first-run-add-result.txt" > first.log 2>&1 || { cat first.log; exit 1; }
test -f side-bar.png || { echo "no side-bar screenshot"; exit 1; }
ls "$work/data/Profiles/" | grep -q '^Flow Player\..*\.patch\.json\.zip$' || { echo "no patch saved"; ls "$work/data/Profiles"; exit 1; }
"$app" --data-dir "$work/data" --headless --script "$flows/restart-finds-result.txt" > second.log 2>&1 || { cat second.log; exit 1; }
grep -q 'Switching to profile Flow Player' second.log || { echo "the saved profile was not loaded"; cat second.log; exit 1; }
test -f chart-details.png || { echo "no chart-details screenshot"; exit 1; }
"$cli" --data-dir "$work/data" profile export "Flow Player" > export.json
grep -q '912345' export.json || { echo "the result is not in the profile"; cat export.json; exit 1; }
grep -q '"mark": "Bad"' export.json || { echo "the mark is not in the profile"; exit 1; }
echo "flows passed"
