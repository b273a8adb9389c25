#!/usr/bin/env bash
# Contact sheets of the app's screens for people to look at: every main screen, headless, with a
# large profile of results, at each size the layout check tours; one PNG per size. Then the layout
# check's own tour (every screen, dialog and panel, long and CJK titles) at each size at 1x and
# 2x: one PNG per size and density ("tour-340x736-at-2x.png").
#   scripts/screens.sh [OUT_DIR]     (default build/screens; needs a built tree)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screens}
app=build/apps/gui/steplog
gen=build/tools/large-profile/large-profile
for f in "$app" "$gen"; do
  [ -x "$f" ] || { echo "screens.sh: $f is not built (run scripts/build.sh)" >&2; exit 1; }
done
command -v montage >/dev/null || { echo "screens.sh: montage (imagemagick) is missing" >&2; exit 1; }
export STEPLOG_RESOURCES=${STEPLOG_RESOURCES:-$PWD/build/resources}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/data"
(cd "$work/data" && "$OLDPWD/$gen" >/dev/null)
screens=(tracklist goal attitude sessions searchByName searchInNotes profileSelection)
for size in 360x640 340x736 414x896 1000x700; do
  shots=()
  for screen in "${screens[@]}"; do
    shot="$work/$size-$screen.png"
    "$app" --headless --data-dir "$work/data" --size "$size" --screen "$screen" --frames 8 \
      --screenshot "$shot" >/dev/null 2>&1 || { echo "screens.sh: $screen at $size failed" >&2; continue; }
    shots+=(-label "$screen" "$shot")
  done
  montage "${shots[@]}" -tile "${#screens[@]}x1" -geometry +8+8 -background '#DDDDDD' "$out/screens-$size.png"
  echo "$out/screens-$size.png"
done
tests=build/tests/shell/steplog_app_tests
if [ -x "$tests" ]; then
  mkdir -p "$work/tour"
  STEPLOG_LAYOUT_SHOTS="$work/tour" "$tests" --gtest_filter='LayoutCheck.*' >/dev/null 2>&1 ||
    echo "screens.sh: the layout check failed; the sheets show what it saw" >&2
  for size in 360x640 340x736 414x896 1000x700; do
    for density in 1x 2x; do
      shots=()
      for shot in "$work/tour/$size-at-$density"-*.png; do
        [ -f "$shot" ] || continue
        view=${shot##*/$size-at-$density-}
        shots+=(-label "${view%.png}" "$shot")
      done
      [ ${#shots[@]} -gt 0 ] || continue
      montage "${shots[@]}" -tile 8x -geometry 340x+8+8 -background '#DDDDDD' "$out/tour-$size-at-$density.png"
      echo "$out/tour-$size-at-$density.png"
    done
  done
fi
