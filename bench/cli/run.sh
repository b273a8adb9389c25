#!/usr/bin/env bash
# Every steplog-cli command as a whole process on the large profile (3,000 charts with records,
# 20,000 results), RUNS times each, the median wall time printed beside the target (60 ms a
# command, 50 ms for an answer of the shell's completion).
#   bench/cli/run.sh BUILD [--runs N]
# A writing command writes into a copy of the profile of its own, so that no run sees another's
# results; import and undo-import alternate (each undo takes back the import before it).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:?usage: bench/cli/run.sh BUILD [--runs N]}")
runs=11
[ "${2:-}" = "--runs" ] && runs=$3
cli=$build/apps/cli/steplog-cli
work=$(mktemp -d /tmp/steplog-bench-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tools/large-profile/large-profile" --catalogue "$PWD/data/Tracklist.json" --data-dir "$work/data" \
  --name Large --results 20000 --charts 3000 >/dev/null
export STEPLOG_RESOURCES=$build/resources XDG_CONFIG_HOME=$work/config
c() { "$cli" --data-dir "$work/data" "$@"; }
c backup settings --folder "$work/backups" >/dev/null
c filter set Large --levels 10-16 >/dev/null
track=$(c catalogue find "a" --json | sed -n 's/^\[{"track":"\([^"]*\)".*/\1/p')
mix=$(c filter show Large --json | sed -n 's/.*"mix":{"mix":"\([^"]*\)".*/\1/p')
chart=$(c catalogue charts "$track" --mix "$mix" | sed -n '2p' | cut -f2)
c results export Large >"$work/all.csv"; head -2 "$work/all.csv" >"$work/one.csv"                   # a row already there
printf 'date,mix,track,chart\n2019-01-01 10:00,%s,%s,%s\n' "$mix" "$track" "$chart" >"$work/new.csv"
photo=$PWD/tests/data/recognition/typical-camera.jpg

now_ms() { local t; t=$(date +%s%N); echo $((t / 1000)); }  # microseconds
median() { sort -n | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.1f", v[m] / 1000 }'; }
# time NAME TARGET_MS [--before 'SETUP'] -- COMMAND...
time_it() {
  local name=$1 target=$2 before="" times=()
  shift 2
  if [ "$1" = "--before" ]; then before=$2; shift 2; fi
  [ "$1" = "--" ] && shift
  for ((i = 0; i <= runs; i++)); do
    if [ -n "$before" ]; then eval "$before" >/dev/null 2>&1 || true; fi
    local start end
    start=$(now_ms)
    "$@" >/dev/null 2>&1 || true
    end=$(now_ms)
    ((i > 0)) && times+=($((end - start)))  # the first run warms the caches
  done
  local m
  m=$(printf '%s\n' "${times[@]}" | median)
  printf '%-34s %8s ms  (target %s ms)%s\n' "$name" "$m" "$target" \
    "$(awk -v m="$m" -v t="$target" 'BEGIN { if (m > t) print "  OVER" }')"
}

echo "steplog-cli on 20,000 results, median of $runs runs, wall time of the whole process"
time_it "catalogue check" 60 -- c catalogue check
time_it "catalogue find" 60 -- c catalogue find "drioki exp"
time_it "catalogue charts" 60 -- c catalogue charts "$track"
time_it "profile create" 60 --before "rm -rf $work/data/Profiles/New.*" -- c profile create New
time_it "profile list" 60 -- c profile list
time_it "profile export" 60 -- c profile export Large
time_it "result add" 60 -- c result add Large --mix "$mix" --track "$track" --chart "$chart" --mark Good --score 1
time_it "recognize" 60 -- c recognize "$photo"
time_it "sessions" 60 -- c sessions Large
time_it "pick" 60 -- c pick Large
time_it "filter show" 60 -- c filter show Large
time_it "filter set" 60 -- c filter set Large --levels 10-16
time_it "results export" 60 -- c results export Large
time_it "results import (rows there)" 60 -- c results import Large "$work/one.csv"
time_it "results import (one new row)" 60 --before "c results undo-import Large" -- c results import Large "$work/new.csv"
time_it "results undo-import" 60 --before "c results import Large $work/new.csv" -- c results undo-import Large
time_it "backup settings" 60 -- c backup settings
time_it "backup (folder)" 60 -- c backup Large
time_it "backups" 60 -- c backups
time_it "restore (folder)" 60 -- c restore Large
time_it "backups delete" 60 --before "c backup Large" -- c backups delete Large
time_it "completion: track IDs" 50 -- c __complete result add Large --track Dr
time_it "completion: profile names" 50 -- c __complete sessions ""
time_it "completion: options" 50 -- c __complete result add Large --m
