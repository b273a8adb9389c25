#!/usr/bin/env bash
# What a player waits for on a large profile, each as a whole steplog-cli process: a result added
# to the profiles of 20,000 and 160,000 results, the CSV export of 80,000 and 160,000 results (it
# should grow linearly), and a backup and a restore of the 160,000-result profile through a WebDAV
# server on loopback (rclone serve webdav). RUNS runs each, the median wall time printed; with
# --before OTHER_BUILD the same commands of that build run in turn with these (A B A B ...) and
# the ratio of the medians is printed.
#   bench/profile/writing-commands.sh BUILD [--before OTHER_BUILD] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: writing-commands.sh BUILD [--before OTHER_BUILD] [--runs N]}
shift
before=""
runs=9
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "writing-commands.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
catalogue=$PWD/data/Tracklist.json
work=$(mktemp -d /tmp/steplog-writing.XXXXXX)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

gen() {  # name results
  "$build/tools/large-profile/large-profile" --catalogue "$catalogue" --data-dir "$work/gen/$1" --name "$1" \
    --results "$2" --charts 3000 >/dev/null
}
gen Large 20000
gen Mid 80000
gen Huge 160000

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/dav" "$work/config"
rclone serve webdav "$work/dav" --addr "127.0.0.1:$port" --user bench --pass bench-password --log-level ERROR &
server=$!
sleep 1
export XDG_CONFIG_HOME=$work/config STEPLOG_WEBDAV_PASSWORD=bench-password

sides=(after)
[ -n "$before" ] && sides=(before after)
cli() { if [ "$1" = before ]; then echo "$before/apps/cli/steplog-cli"; else echo "$build/apps/cli/steplog-cli"; fi; }
for side in "${sides[@]}"; do
  for name in Large Mid Huge; do cp -r "$work/gen/$name" "$work/$side-$name"; done
  "$(cli "$side")" --data-dir "$work/$side-Huge" backup settings --webdav "http://127.0.0.1:$port/" --user bench \
    >/dev/null
done

# Milliseconds of one run of the command.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {  # label, then the command's arguments after steplog-cli (SIDE stands for the side)
  local label=$1
  shift
  declare -A times
  for side in "${sides[@]}"; do times[$side]=""; done
  for _ in $(seq 0 "$runs"); do  # the first run warms up and is not counted
    for side in "${sides[@]}"; do
      local args=("${@//SIDE/$side}")
      times[$side]+="$(wall_ms "$(cli "$side")" "${args[@]}") "
    done
  done
  local line="$label:"
  declare -A medians
  for side in "${sides[@]}"; do
    medians[$side]=$(echo "${times[$side]}" | tr ' ' '\n' | sed '/^$/d' | tail -n "$runs" | median)
    line+=" $side ${medians[$side]} ms"
  done
  [ -n "$before" ] && line+=" (after/before $(awk -v a="${medians[after]}" -v b="${medians[before]}" 'BEGIN { printf "%.2f", a / b }'))"
  echo "$line"
}

add=(result add NAME --mix XX --track DarekQuartzMixFULL --chart S-10 --mark Good)
measure "result add, 20,000 results" --data-dir "$work/SIDE-Large" "${add[@]/NAME/Large}"
measure "result add, 160,000 results" --data-dir "$work/SIDE-Huge" "${add[@]/NAME/Huge}"
measure "results export, 80,000 results" --data-dir "$work/SIDE-Mid" results export Mid
measure "results export, 160,000 results" --data-dir "$work/SIDE-Huge" results export Huge
measure "backup, 160,000 results" --data-dir "$work/SIDE-Huge" backup Huge
measure "restore, 160,000 results" --data-dir "$work/SIDE-Huge" restore Huge
