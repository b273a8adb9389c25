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
# The practice screens: three charts sorted by attitude at once; a goal chosen and a result that
# counts towards it; a partial title search that opens a chart from the grid.
"$app" --data-dir "$work/practice" --headless --script "$flows/practice-attitudes.txt" > attitudes.log 2>&1 || { cat attitudes.log; exit 1; }
"$cli" --data-dir "$work/practice" profile export "Practice Player" > practice.json
test "$(grep -c '"attitude": "L2"' practice.json)" = 3 || { echo "not three charts set to L2"; cat attitudes.log; exit 1; }
"$app" --data-dir "$work/practice" --headless --screen goal --script "$flows/practice-goal.txt" > goal.log 2>&1 || { cat goal.log; exit 1; }
"$cli" --data-dir "$work/practice" filter show "Practice Player" | grep -q '^goal: pass <= 5 misses + bads' || { echo "the goal was not kept"; exit 1; }
"$cli" --data-dir "$work/practice" profile export "Practice Player" | grep -q '955000' || { echo "the goal's result is not in the profile"; exit 1; }
"$app" --data-dir "$work/practice" --headless --screen searchByName --script "$flows/practice-search.txt" > search.log 2>&1 || { cat search.log; exit 1; }
# The sessions of the practice profile: one expands to its charts; a mix switch from the side bar
# is kept and the sessions screen follows it.
"$app" --data-dir "$work/practice" --headless --screen sessions --script "$flows/practice-sessions.txt" > sessions.log 2>&1 || { cat sessions.log; exit 1; }
grep -q 'Recognized [1-9][0-9]* sessions' sessions.log || { echo "no session listed"; cat sessions.log; exit 1; }
"$cli" --data-dir "$work/practice" filter show "Practice Player" | grep -q '^mix: Prime ' || { echo "the mix switch was not kept"; "$cli" --data-dir "$work/practice" filter show "Practice Player"; exit 1; }
test -f goal-after.png -a -f attitudes-set.png -a -f search-chart.png -a -f sessions-expanded.png || { echo "a practice screenshot is missing"; exit 1; }
# An edit finished with the dialog still open is there after the app quits; an edit not finished
# when the app is stopped by SIGTERM is written before it ends.
"$app" --data-dir "$work/edit" --headless --script "$flows/edit-then-quit.txt" > edit.log 2>&1 || { cat edit.log; exit 1; }
"$cli" --data-dir "$work/edit" profile export "Edit Player" | grep -q '"finished before quitting"' || { echo "the finished edit was lost at quit"; cat edit.log; exit 1; }
"$app" --data-dir "$work/stop" --headless --script "$flows/edit-then-stop.txt" > stop.log 2>&1 &
stopped=$!
for _ in $(seq 1 600); do [ -f edit-open.png ] && break; sleep 0.1; done
test -f edit-open.png || { echo "the stop flow did not reach the open edit"; kill $stopped; cat stop.log; exit 1; }
kill -TERM $stopped
wait $stopped || { echo "the app did not end cleanly on SIGTERM"; cat stop.log; exit 1; }
"$cli" --data-dir "$work/stop" profile export "Edit Player" | grep -q '"typed when stopped"' || { echo "the open edit was lost on SIGTERM"; cat stop.log; exit 1; }
# A new result typed but not saved when the app is stopped comes back at the next start, and is
# stored once saved; then nothing of it is left beside the profile.
"$app" --data-dir "$work/draft" --headless --script "$flows/new-then-stop.txt" > draft1.log 2>&1 &
stopped=$!
for _ in $(seq 1 600); do [ -f new-open.png ] && break; sleep 0.1; done
test -f new-open.png || { echo "the draft flow did not reach the open dialog"; kill $stopped; cat draft1.log; exit 1; }
kill -TERM $stopped
wait $stopped || { echo "the app did not end cleanly on SIGTERM"; cat draft1.log; exit 1; }
ls "$work/draft/Profiles/" | grep -q '^Draft Player\.draft\.json$' || { echo "the unsaved result was not kept"; cat draft1.log; exit 1; }
"$app" --data-dir "$work/draft" --headless --script "$flows/draft-back.txt" > draft2.log 2>&1 || { cat draft2.log; exit 1; }
"$cli" --data-dir "$work/draft" profile export "Draft Player" > draft.json
grep -q '"typed when stopped"' draft.json && grep -q '912345' draft.json && grep -q '"mark": "Good"' draft.json ||
    { echo "the unsaved result did not come back"; cat draft2.log; cat draft.json; exit 1; }
if ls "$work/draft/Profiles/" | grep -q 'draft'; then echo "the draft was left after saving"; ls "$work/draft/Profiles"; exit 1; fi
# Every scripted tap reached a shown object on the screen, as a player's would.
if grep -q "no object\|is not on the screen" ./*.log; then grep "no object\|is not on the screen" ./*.log; exit 1; fi
echo "flows passed"
