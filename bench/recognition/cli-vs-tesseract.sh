#!/usr/bin/env bash
# Whole-process time per photo: `steplog-cli recognize --json` against Tesseract 5 reading the same
# whole photo on one thread (OMP_THREAD_LIMIT=1, --psm 6, digits only), side by side in one run:
# for each photo the two run in turn, A B A B ..., after one warm-up run each, so that a drift of
# the machine's speed reaches both alike. Each run is timed by GNU time (wall, user and system
# seconds of the whole process, start-up and library loading included).
#   bench/recognition/cli-vs-tesseract.sh BUILD_DIR [PHOTO ...]
# RUNS (default 11) counted runs of each command per photo. Without photos: a photo of each size of
# the validation photos (../shared/testdata/score-photos, or $VALIDATION_PHOTOS); gallery photos
# (cut-outs held upright) are read with --upright, as the gallery panel hands them over.
# Prints one line per photo (medians) and the medians over all runs with their ratio; the ratio
# is also taken pair by pair (Tesseract's run over ours) and its median given.
set -euo pipefail
BUILD=${1:?build directory}
shift
CLI=$BUILD/apps/cli/steplog-cli
RUNS=${RUNS:-11}
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "needs GNU time ($TIME, Debian package \"time\")" >&2; exit 1; }
command -v tesseract >/dev/null || { echo "needs tesseract (Debian package \"tesseract-ocr\")" >&2; exit 1; }
VALIDATION=${VALIDATION_PHOTOS:-$(dirname "$0")/../../../shared/testdata/score-photos}
if [ $# -eq 0 ]; then
    # 1280x720, 1600x1200, 1920x1080 and 4000x3000 camera photos, and two gallery cut-outs.
    set -- "$VALIDATION"/clean/000.jpg "$VALIDATION"/typical/003.jpg "$VALIDATION"/hard/002.jpg \
        "$VALIDATION"/typical/011.jpg "$VALIDATION"/gallery/000.jpg "$VALIDATION"/gallery/007.jpg
fi
export OMP_THREAD_LIMIT=1
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# Runs a command once and appends "wall user sys" (seconds) to the file $1.
timed() {
    local into=$1
    shift
    "$TIME" -f "%e %U %S" -o "$OUT/one" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$OUT/one" >>"$into"
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ms() { awk '{printf "%.1f", $1 * 1000}'; }

# GNU time gives wall seconds in hundredths; the wall time of each run is therefore also taken
# from the shell's own clock around it (bash's EPOCHREALTIME, no process of its own), in
# microseconds.
wall() {
    local into=$1
    shift
    local start=${EPOCHREALTIME/[.,]/}
    "$@" >/dev/null 2>&1 || true
    local end=${EPOCHREALTIME/[.,]/}
    echo $((end - start)) >>"$into"
}

printf '%-28s %9s | %12s %12s | %12s %12s | %6s\n' photo size "ours wall" "ours cpu" "Tess. wall" "Tess. cpu" ratio
: >"$OUT/all-ours" && : >"$OUT/all-tess" && : >"$OUT/all-ratio"
for photo in "$@"; do
    upright=()
    case "$photo" in */gallery/*) upright=(--upright) ;; esac
    ours=("$CLI" recognize --json "${upright[@]}" "$photo")
    tess=(tesseract "$photo" stdout --psm 6 -c tessedit_char_whitelist=0123456789)
    : >"$OUT/ours-wall" && : >"$OUT/tess-wall" && : >"$OUT/ours-cpu" && : >"$OUT/tess-cpu"
    # The warm-up runs also check that both read the photo.
    "${ours[@]}" >/dev/null 2>"$OUT/err" || { echo "steplog-cli failed on $photo: $(cat "$OUT/err")" >&2; exit 1; }
    "${tess[@]}" >/dev/null 2>"$OUT/err" || { echo "tesseract failed on $photo: $(cat "$OUT/err")" >&2; exit 1; }
    for _ in $(seq "$RUNS"); do
        wall "$OUT/ours-wall" "${ours[@]}"
        wall "$OUT/tess-wall" "${tess[@]}"
        timed "$OUT/ours-cpu" "${ours[@]}"
        timed "$OUT/tess-cpu" "${tess[@]}"
    done
    paste "$OUT/ours-wall" "$OUT/tess-wall" | awk '{print $2 / $1}' >>"$OUT/all-ratio"
    cat "$OUT/ours-wall" >>"$OUT/all-ours"
    cat "$OUT/tess-wall" >>"$OUT/all-tess"
    ow=$(median <"$OUT/ours-wall" | awk '{printf "%.1f", $1 / 1000}')
    tw=$(median <"$OUT/tess-wall" | awk '{printf "%.1f", $1 / 1000}')
    oc=$(awk '{print $2 + $3}' "$OUT/ours-cpu" | median | ms)
    tc=$(awk '{print $2 + $3}' "$OUT/tess-cpu" | median | ms)
    size=$(file -b "$photo" 2>/dev/null | grep -o '[0-9]*x[0-9]*' | tail -n 1 || true)
    printf '%-28s %9s | %9s ms %9s ms | %9s ms %9s ms | %5.1fx\n' "${photo#"$VALIDATION"/}" "$size" "$ow" "$oc" \
        "$tw" "$tc" "$(awk -v a="$ow" -v b="$tw" 'BEGIN {print b / a}')"
done
ow=$(median <"$OUT/all-ours" | awk '{printf "%.1f", $1 / 1000}')
tw=$(median <"$OUT/all-tess" | awk '{printf "%.1f", $1 / 1000}')
echo "all photos, $RUNS runs each: ours $ow ms, Tesseract $tw ms wall (medians); Tesseract over ours, pair by pair:" \
    "median $(median <"$OUT/all-ratio" | awk '{printf "%.1f", $1}')x"
