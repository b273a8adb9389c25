#!/usr/bin/env bash
# The first load of a profile in a fresh process, which is what a player waits for at start-up:
# profiles of 20,000 and 160,000 results (and a one-result baseline for memory), each loaded by a
# new first-load process, RUNS times, medians printed. With --before OTHER_BUILD the same is run
# with that build's first-load, the two alternating run by run, and the ratios are printed.
#   bench/profile/first-load.sh BUILD [--before OTHER_BUILD] [--runs N]
# Columns: the whole process (wall), the whole process less a process that only loads the
# catalogue, the load as timed inside the process, and the peak resident set; per result is
# (peak - peak of the one-result profile) / results.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: first-load.sh BUILD [--before OTHER_BUILD] [--runs N]}
shift
before=""
runs=11
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "first-load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
catalogue=$PWD/data/Tracklist.json
work=$(mktemp -d /tmp/steplog-first-load.XXXXXX)
trap 'rm -rf "$work"' EXIT

gen() {  # name results charts
  "$build/tools/large-profile/large-profile" --catalogue "$catalogue" --data-dir "$work/$1" --name "$1" \
    --results "$2" --charts "$3" >/dev/null
}
gen Small 1 1
gen Large 20000 3000
gen Huge 160000 3000

sides=(after)
[ -n "$before" ] && sides=(before after)
binary() { if [ "$1" = before ]; then echo "$before/bench/profile/bench_profile_first_load"; else echo "$build/bench/profile/bench_profile_first_load"; fi; }

# One run: prints "wall_ms load_ms peak_kb results".
run() {  # side profile [--catalogue-only]
  local bin out t0 t1
  bin=$(binary "$1")
  t0=$(date +%s%N)
  out=$("$bin" --catalogue "$catalogue" --data-dir "$work/$2" --name "$2" ${3:-})
  t1=$(date +%s%N)
  local load peak results
  load=$(sed -n 's/.*load_ms=\([0-9.]*\).*/\1/p' <<<"$out")
  peak=$(sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p' <<<"$out")
  results=$(sed -n 's/.*results=\([0-9]*\).*/\1/p' <<<"$out")
  echo "$(awk -v d=$((t1 - t0)) 'BEGIN {printf "%.3f", d / 1e6}') $load $peak $results"
}

median() { sort -g | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# Warm the page cache and the binaries.
for side in "${sides[@]}"; do run "$side" Large >/dev/null; done

declare -A wall load peak results
for profile in Catalogue Small Large Huge; do
  for ((i = 0; i < runs; ++i)); do
    for side in "${sides[@]}"; do
      if [ "$profile" = Catalogue ]; then r=$(run "$side" Small --catalogue-only); else r=$(run "$side" "$profile"); fi
      read -r w l p n <<<"$r"
      wall[$side.$profile]+="$w "
      load[$side.$profile]+="$l "
      peak[$side.$profile]+="$p "
      results[$side.$profile]=$n
    done
  done
done

med() { tr ' ' '\n' <<<"$1" | grep . | median; }
printf '%-7s %-9s %8s %12s %10s %10s %10s %9s\n' side profile results "process ms" "less cat." "load ms" "peak KB" "KB/result"
for side in "${sides[@]}"; do
  base_wall=$(med "${wall[$side.Catalogue]}")
  base_peak=$(med "${peak[$side.Small]}")
  for profile in Catalogue Small Large Huge; do
    w=$(med "${wall[$side.$profile]}")
    l=$(med "${load[$side.$profile]}")
    p=$(med "${peak[$side.$profile]}")
    n=${results[$side.$profile]}
    less=$(awk -v a="$w" -v b="$base_wall" 'BEGIN {printf "%.1f", a - b}')
    per="-"
    if [ "$n" -gt 1 ]; then per=$(awk -v a="$p" -v b="$base_peak" -v n="$n" 'BEGIN {printf "%.3f", (a - b) / n}'); fi
    printf '%-7s %-9s %8s %12.1f %10s %10.2f %10d %9s\n' "$side" "$profile" "$n" "$w" "$less" "$l" "$p" "$per"
  done
done
if [ -n "$before" ]; then
  echo "before / after (medians):"
  for profile in Large Huge; do
    awk -v p="$profile" -v bw="$(med "${wall[before.$profile]}")" -v aw="$(med "${wall[after.$profile]}")" \
      -v bl="$(med "${load[before.$profile]}")" -v al="$(med "${load[after.$profile]}")" \
      'BEGIN {printf "  %-6s process %.2fx, load %.2fx\n", p, bw / aw, bl / al}'
  done
fi
