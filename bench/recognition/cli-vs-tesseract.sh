#!/usr/bin/env bash
# Whole-process time per photo: `steplog-cli recognize --json` against Tesseract 5 reading the same
# whole photo on one thread (OMP_THREAD_LIMIT=1, --psm 6, digits only), side by side in one run:
# for each photo the two run in turn, A B A B ..., after one warm-up run each, so that a drift of
# the machine's speed reaches both alike. Each run is timed as a whole process (start-up and
# library loading included): its wall time by bash's clock (EPOCHREALTIME) around it, its
# processor time (user + system) from the shell's account of its finished children (`times`).
#   bench/recognition/cli-vs-tesseract.sh BUILD_DIR [PHOTO ...]
# RUNS (default 11) counted runs of each command per photo. Without photos: a photo of each size of
# the validation photos (../shared/testdata/score-photos, or $VALIDATION_PHOTOS); gallery photos
# (cut-outs held upright) are read with --upright, as the gallery panel hands them over.
# TESSERACT_READS=strip: Tesseract reads the strip the recognizer prepares (as a PNG of dark digits
# on white, written by recognition_accuracy --write-strips) instead of the whole photo.
# Prints one line per photo (medians, and the median of Tesseract's wall time over ours run by
# run) and the same over all photos.
set -euo pipefail
BUILD=${1:?build directory}
shift
CLI=$BUILD/apps/cli/steplog-cli
RUNS=${RUNS:-11}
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

# Sets CHILDREN_US to the processor time of this shell's finished children so far, in
# microseconds: the second line of `times`, which runs in this shell itself (in a subshell it
# would count the subshell's children).
children_us() {
    times >"$OUT/times"
    local line
    { read -r line && read -r line; } <"$OUT/times"
    CHILDREN_US=0
    [[ $line =~ ([0-9]+)m([0-9]+)[.,]([0-9]+)s\ ([0-9]+)m([0-9]+)[.,]([0-9]+)s ]] || return 0
    local i fraction
    for i in 1 4; do
        fraction=${BASH_REMATCH[$((i + 2))]}000000
        CHILDREN_US=$((CHILDREN_US + (10#${BASH_REMATCH[$i]} * 60 + 10#${BASH_REMATCH[$((i + 1))]}) * 1000000 +
            10#${fraction:0:6}))
    done
}

# Runs a command once; appends its wall and processor microseconds to the files $1 and $2.
run() {
    local wall=$1 cpu=$2
    shift 2
    children_us
    local before=$CHILDREN_US start=${EPOCHREALTIME/[.,]/}
    "$@" >/dev/null 2>&1 || true
    local end=${EPOCHREALTIME/[.,]/}
    children_us
    echo $((end - start)) >>"$wall"
    echo $((CHILDREN_US - before)) >>"$cpu"
}

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ms() { median <"$1" | awk '{printf "%.1f", $1 / 1000}'; }

if [ "${TESSERACT_READS:-photo}" = strip ]; then
    "$BUILD/bench/recognition/recognition_accuracy" --photos "$VALIDATION" --tesseract prepared \
        --write-strips "$OUT/strips" >/dev/null 2>&1
fi
printf '%-20s %9s | %10s %10s | %10s %10s | %6s\n' photo size "ours wall" "ours cpu" "Tess. wall" "Tess. cpu" ratio
for f in ours-wall ours-cpu tess-wall tess-cpu ratio; do : >"$OUT/all-$f"; done
for photo in "$@"; do
    upright=()
    case "$photo" in */gallery/*) upright=(--upright) ;; esac
    ours=("$CLI" recognize --json "${upright[@]}" "$photo")
    tessInput=$photo
    if [ "${TESSERACT_READS:-photo}" = strip ]; then
        tessInput=$OUT/strips/$(basename "$(dirname "$photo")")-$(basename "${photo%.*}").png
    fi
    tess=(tesseract "$tessInput" stdout --psm 6 -c tessedit_char_whitelist=0123456789)
    for f in ours-wall ours-cpu tess-wall tess-cpu; do : >"$OUT/$f"; done
    # The warm-up runs also check that both read the photo.
    "${ours[@]}" >/dev/null 2>"$OUT/err" || { echo "steplog-cli failed on $photo: $(cat "$OUT/err")" >&2; exit 1; }
    "${tess[@]}" >/dev/null 2>"$OUT/err" || { echo "tesseract failed on $photo: $(cat "$OUT/err")" >&2; exit 1; }
    for _ in $(seq "$RUNS"); do
        run "$OUT/ours-wall" "$OUT/ours-cpu" "${ours[@]}"
        run "$OUT/tess-wall" "$OUT/tess-cpu" "${tess[@]}"
    done
    paste "$OUT/ours-wall" "$OUT/tess-wall" | awk '{print $2 / $1}' >"$OUT/ratio"
    for f in ours-wall ours-cpu tess-wall tess-cpu ratio; do cat "$OUT/$f" >>"$OUT/all-$f"; done
    size=$(file -b "$photo" 2>/dev/null | grep -o '[0-9]*x[0-9]*' | tail -n 1 || true)
    printf '%-20s %9s | %7s ms %7s ms | %7s ms %7s ms | %5.1fx\n' "${photo#"$VALIDATION"/}" "$size" \
        "$(ms "$OUT/ours-wall")" "$(ms "$OUT/ours-cpu")" "$(ms "$OUT/tess-wall")" "$(ms "$OUT/tess-cpu")" \
        "$(median <"$OUT/ratio")"
done
printf '%-30s | %7s ms %7s ms | %7s ms %7s ms | %5.1fx\n' "all photos, $RUNS runs each" \
    "$(ms "$OUT/all-ours-wall")" "$(ms "$OUT/all-ours-cpu")" "$(ms "$OUT/all-tess-wall")" \
    "$(ms "$OUT/all-tess-cpu")" "$(median <"$OUT/all-ratio")"
