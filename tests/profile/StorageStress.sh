#!/bin/bash
# No acknowledged result is ever lost: a result add that exited 0 is in the profile afterwards,
#  - with 8 writers adding 50 results each to one profile at the same time,
#  - with the clock going back between adds (two time zones),
#  - with saves of the large profile killed (kill -9) at random moments;
# and nothing is doubled: six imports of one 500-row file at once add each row once, and the
# import that added them takes back exactly those; and nothing of two programs is lost when the
# app (headless, scripted) adds results while steplog-cli adds results and sets filters.
# usage: StorageStress.sh STEPLOG_CLI LARGE_PROFILE_TOOL RESOURCES_DIR [KILLS [STEPLOG_APP]]
set -u
cli="$1"
large="$2"
resources="$3"
kills="${4:-200}"
app="${5:-}"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A date of its own minute for the n-th add, so every added result has a key of its own.
date_of() {
    local n=$1
    printf "%02d.%02d.24 %02d:%02d" $((1 + n / 1440 % 28)) $((1 + n / 40320 % 12)) $((n / 60 % 24)) $((n % 60))
}
add() {  # add DATA_DIR NAME N NOTE [extra options]
    local data=$1 name=$2 n=$3 note=$4
    shift 4
    "$cli" --data-dir "$data" --resources "$resources" "$@" result add "$name" --mix Prime \
        --track DriokiKrukathExpress --chart S-8 --mark Good --date "$(date_of "$n")" --notes "$note" \
        > /dev/null 2>> "$work/errors"
}
# The notes found in the profile's export, one per line.
saved_notes() {
    "$cli" --data-dir "$1" --resources "$resources" profile export "$2" 2> /dev/null |
        grep -o '"notes": "[a-z]*-[0-9-]*"' | sed 's/"notes": "\(.*\)"/\1/' | sort
}

# --- 8 x 50 adds at once
data="$work/concurrent"
"$cli" --data-dir "$data" --resources "$resources" profile create P > /dev/null || fail "profile create"
for w in 0 1 2 3 4 5 6 7; do
    (
        for i in $(seq 0 49); do
            add "$data" P $((w * 50 + i)) "c-$w-$i" || echo "c-$w-$i" >> "$work/concurrent-failed"
        done
    ) &
done
wait
[ -s "$work/concurrent-failed" ] && fail "$(wc -l < "$work/concurrent-failed") concurrent adds failed: $(head -3 "$work/errors")"
acknowledged=$((400 - $( [ -f "$work/concurrent-failed" ] && wc -l < "$work/concurrent-failed" || echo 0)))
found="$(saved_notes "$data" P | grep -c '^c-')"
[ "$found" = "$acknowledged" ] || fail "8 x 50 concurrent adds: $acknowledged acknowledged, $found saved"
echo "concurrent: $acknowledged acknowledged, $found saved"

# --- the clock goes back: 13 adds, alternating between a zone ahead and one 14 hours behind
data="$work/clock"
"$cli" --data-dir "$data" --resources "$resources" profile create Z > /dev/null || fail "profile create"
ok=0
for i in $(seq 1 13); do
    if [ $((i % 2)) = 1 ]; then zone=Asia/Tokyo; else zone=America/New_York; fi
    TZ=$zone add "$data" Z "$i" "z-$i" && ok=$((ok + 1))
done
found="$(saved_notes "$data" Z | grep -c '^z-')"
[ "$ok" = 13 ] && [ "$found" = 13 ] || fail "13 adds across two time zones: $ok acknowledged, $found saved"
echo "clock: $ok acknowledged, $found saved"

# --- kill -9 during saves of the large profile
data="$work/kills"
"$large" --catalogue "$resources/Tracklist.json" --data-dir "$data" > /dev/null || fail "large-profile"
: > "$work/acknowledged"
for i in $(seq 1 "$kills"); do
    add "$data" Large "$((10000 + i))" "k-$i" &
    pid=$!
    # Between 0 and 0.3 s: before the load, during it, during the save, or after it.
    sleep "0.$(printf "%03d" $((RANDOM % 300)))"
    kill -9 "$pid" 2> /dev/null
    wait "$pid" && echo "k-$i" >> "$work/acknowledged"
done
sort -o "$work/acknowledged" "$work/acknowledged"
saved_notes "$data" Large | grep '^k-' > "$work/saved"
lost="$(comm -23 "$work/acknowledged" "$work/saved" | wc -l)"
echo "kills: $kills, $(wc -l < "$work/acknowledged") acknowledged, $lost lost"
[ "$lost" = 0 ] || fail "$lost acknowledged results lost after kills: $(comm -23 "$work/acknowledged" "$work/saved" | head -5 | tr '\n' ' ')"
"$cli" --data-dir "$data" --resources "$resources" profile export Large > /dev/null 2>&1 ||
    fail "the large profile cannot be read after the kills"

# --- six imports of one 500-row file at once
data="$work/imports"
"$cli" --data-dir "$data" --resources "$resources" profile create I > /dev/null || fail "profile create"
{
    echo "date,mix,track,chart,mark,notes"
    for n in $(seq 0 499); do
        printf "20%s,Prime,DriokiKrukathExpress,S-8,Good,i-%d\n" \
            "$(date_of "$n" | sed 's/\(..\)\.\(..\)\.\(..\) /\3-\2-\1 /')" "$n"
    done
} > "$work/rows.csv"
for w in 1 2 3 4 5 6; do
    "$cli" --data-dir "$data" --resources "$resources" results import I "$work/rows.csv" \
        > "$work/import-$w.out" 2>> "$work/errors" &
done
wait
imported="$(saved_notes "$data" I | grep -c '^i-')"
distinct="$(saved_notes "$data" I | grep '^i-' | sort -u | wc -l)"
added="$(grep -ho 'Imported [0-9]*' "$work"/import-*.out | awk '{s += $2} END {print s + 0}')"
echo "imports: 6 at once of 500 rows, $added reported added, $imported stored, $distinct distinct"
[ "$imported" = 500 ] && [ "$distinct" = 500 ] && [ "$added" = 500 ] ||
    fail "6 concurrent imports of 500 rows: $added reported added, $imported stored ($distinct distinct)"
"$cli" --data-dir "$data" --resources "$resources" results undo-import I > /dev/null 2>> "$work/errors" ||
    fail "undo-import after the concurrent imports"
left="$(saved_notes "$data" I | grep -c '^i-')"
[ "$left" = 0 ] || fail "undo-import left $left of the imported rows"

# --- the app adds results while steplog-cli adds results and sets filters
if [ -n "$app" ]; then
    data="$work/app"
    script="$work/app-script.txt"
    {
        echo 'wait 2'
        echo 'text "Stress Player"'
        echo 'key Enter'
        echo 'wait 5'
        echo 'tapobj "Tracklist screen/column/Charts list/content/row"'
        echo 'wait 3'
        for n in $(seq 10 39); do
            echo 'tapobj "Chart details/frame/content/Add result"'
            echo 'wait 3'
            echo 'tapobj "Result details/frame/content/form/content/score row/Score/field"'
            echo "text \"9000$n\""
            echo 'tapobj "Result details/frame/content/form/content/marks/Good"'
            echo 'tapobj "Result details/frame/content/actions/new/Save"'
            echo 'wait 20'
        done
        echo 'quit'
    } > "$script"
    (cd "$work" && "$app" --data-dir "$data" --headless --script "$script" > "$work/app.log" 2>&1) &
    app_pid=$!
    for _ in $(seq 1 300); do ls "$data/Profiles/" 2> /dev/null | grep -q '^Stress Player\.' && break; sleep 0.05; done
    : > "$work/app-cli-acknowledged"
    levels=""
    i=0
    while kill -0 "$app_pid" 2> /dev/null || [ "$i" -lt 20 ]; do
        i=$((i + 1))
        [ "$i" -gt 200 ] && break
        add "$data" "Stress Player" "$((20000 + i))" "a-$i" && echo "a-$i" >> "$work/app-cli-acknowledged"
        if "$cli" --data-dir "$data" --resources "$resources" filter set "Stress Player" \
            --levels "$((1 + i % 9))-$((10 + i % 9))" > /dev/null 2>> "$work/errors"; then
            levels="$((1 + i % 9))-$((10 + i % 9))"
        fi
    done
    wait "$app_pid" || fail "the app's scripted run failed: $(tail -3 "$work/app.log")"
    export_file="$work/app-export.json"
    "$cli" --data-dir "$data" --resources "$resources" profile export "Stress Player" > "$export_file" 2>> "$work/errors"
    app_saved="$(grep -o '"values": "9000[1-3][0-9] ' "$export_file" | sort -u | wc -l)"
    sort -o "$work/app-cli-acknowledged" "$work/app-cli-acknowledged"
    saved_notes "$data" "Stress Player" | grep '^a-' > "$work/app-cli-saved"
    cli_lost="$(comm -23 "$work/app-cli-acknowledged" "$work/app-cli-saved" | wc -l)"
    shown="$("$cli" --data-dir "$data" --resources "$resources" filter show "Stress Player" 2> /dev/null | grep '^workout:')"
    echo "app and command line: 30 app results, $app_saved saved; $(wc -l < "$work/app-cli-acknowledged") command-line results acknowledged, $cli_lost lost; filter $levels set, shown: $shown"
    [ "$app_saved" = 30 ] || fail "the app saved 30 results, $app_saved are in the profile"
    [ "$cli_lost" = 0 ] || fail "$cli_lost command-line results lost beside the app"
    [ -n "$levels" ] && echo "$shown" | grep -q "levels $levels," ||
        fail "the filter set by the command line ($levels) was not kept beside the app: $shown"
fi

exit $((failures > 0))
