#!/bin/bash
# steplog-cli sessions and pick on a small catalogue: output, exit codes, and nothing written.
# usage: SelectionCliTest.sh STEPLOG_CLI RESOURCES_DIR
set -u
cli="$1"
resources="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
failures=0

run() { "$cli" --data-dir "$data" --resources "$resources" --now "10.06.21 12:00" "$@"; }
expect() {  # expect DESCRIPTION EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "  expected: $2"
        echo "  actual:   $3"
        failures=$((failures + 1))
    fi
}

run profile create Tester > /dev/null || { echo "FAIL: profile create"; exit 1; }
expect "sessions without results" "XX tracklist knowledge: No results, no EXP" "$(run sessions Tester)"

run result add Tester --mix XX --track B --chart S-12 --mark Bad --date "01.06.21 10:00" > /dev/null
run result add Tester --mix XX --track B --chart S-18 --mark Good --date "01.06.21 13:00" > /dev/null
run result add Tester --mix NX --track B --chart S-12 --mark Avg --date "05.06.21 20:00" > /dev/null
files_before="$(ls "$data/Profiles")"

out="$(run sessions Tester)"
# Level 12 (weight 67) played 4 days 16 hours ago: 8.02; level 18 (154) 9 days 23 hours ago: 18.17.
expect "sessions header" "XX tracklist knowledge: 26 EXP  (2 charts, 3 results)" "$(echo "$out" | head -1)"
expect "sessions lines" "2" "$(echo "$out" | tail -n +2 | wc -l | tr -d ' ')"
expect "newest session first" "05.06.21 20:00 - 05.06.21 20:00" "$(echo "$out" | sed -n 2p | cut -f1)"
expect "older session" "01.06.21 10:00 - 01.06.21 13:00	2 results" "$(echo "$out" | sed -n 3p | cut -f1,2)"

# The stored workout filter lists nothing for a new profile.
run pick Tester --seed 1 > /dev/null 2>&1
expect "pick from an empty list fails" "1" "$?"
run pick Tester --filter bogus > /dev/null 2>&1
expect "bad filter is a usage error" "2" "$?"
run pick Tester --seed x > /dev/null 2>&1
expect "bad seed is a usage error" "2" "$?"
run pick Nobody > /dev/null 2>&1
expect "unknown profile fails" "1" "$?"

# A profile whose workout filter lists level 18: picks are repeatable for one seed.
printf '{"version": 2, "preferences": {"workout": {"lowerLevel": 18, "upperLevel": 18}}}' | gzip -c \
    > "$data/Profiles/Picker.210601-000000.json.zip"
first="$(run pick Picker --seed 5)"
expect "pick succeeds" "0" "$?"
expect "same seed, same pick" "$first" "$(run pick Picker --seed 5)"
case "$(echo "$first" | cut -f2,3)" in
    "XX	S-18" | "XX	D-18") ;;
    *) echo "FAIL: picked chart is not of level 18: $first"; failures=$((failures + 1)) ;;
esac

expect "reading commands write nothing" "$files_before
Picker.210601-000000.json.zip" "$(ls "$data/Profiles" | grep -v '^Picker' ; ls "$data/Profiles" | grep '^Picker')"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
