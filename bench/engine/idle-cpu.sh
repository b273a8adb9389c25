#!/usr/bin/env bash
# Idle cost of the app's window: CPU time the process uses over 10 s with nothing moving, in
# Xvfb, as a share of one core. Prints one line per run and the median.
#   bench/engine/idle-cpu.sh [BINARY] [DISPLAY] [RUNS]     (defaults: build/apps/gui/steplog :13 3)
set -euo pipefail
BIN=${1:-build/apps/gui/steplog}
DISP=${2:-:13}
RUNS=${3:-3}
if ! xdpyinfo -display "$DISP" >/dev/null 2>&1; then
  Xvfb "$DISP" -screen 0 1366x768x24 >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB' EXIT
  sleep 1
fi
ticks=$(getconf CLK_TCK)
results=()
for ((r = 1; r <= RUNS; ++r)); do
  data=$(mktemp -d)
  DISPLAY=$DISP "$BIN" --demo --data-dir "$data" >/dev/null 2>&1 &
  pid=$!
  sleep 3  # started and settled
  t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep 10
  t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  kill $pid; wait $pid 2>/dev/null || true
  rm -rf "$data"
  pct=$(awk -v a="$t0" -v b="$t1" -v t="$ticks" 'BEGIN { printf "%.2f", (b - a) / t / 10 * 100 }')
  echo "run $r: ${pct} % of one core"
  results+=("$pct")
done
printf '%s\n' "${results[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "median: %s %% of one core\n", v[int((NR + 1) / 2)] }'
