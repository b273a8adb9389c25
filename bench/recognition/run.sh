#!/usr/bin/env bash
# Runs the recognition benchmarks: timing per photo size (Google Benchmark, medians of repeated
# runs), accuracy per tier against the Tesseract peer on the validation photos of a renderer
# outside the project (../shared/testdata/score-photos, or $VALIDATION_PHOTOS), and on held-out
# photos of the project's own generator, and `steplog-cli recognize` against Tesseract as whole
# processes on the same photos (cli-vs-tesseract.sh).
#   bench/recognition/run.sh BUILD_DIR
# The held-out photos use fonts and seeds that no training set uses (score-photo-gen --fonts test).
# Tesseract runs on one thread (OMP_THREAD_LIMIT=1) as one process per photo, and once per tier
# over all photos of the tier.
set -euo pipefail
BUILD=${1:?build directory}
GEN=$BUILD/tools/score-photo-gen/score-photo-gen
WORK=$BUILD/recognition-bench
mkdir -p "$WORK"
if [ ! -f "$WORK/sizes/4000x3000.jpg" ]; then
    for size in 1280x720 1920x1080 4000x3000; do
        rm -rf "$WORK/tmp"
        "$GEN" --out "$WORK/tmp" --count 1 --seed 4242 --tier typical --path camera --fonts test --sizes "$size"
        mkdir -p "$WORK/sizes"
        mv "$WORK/tmp/photo00000.jpg" "$WORK/sizes/$size.jpg"
    done
    rm -rf "$WORK/tmp"
fi
s=0
for tier in clean typical hard; do
    s=$((s + 1))
    [ -f "$WORK/test-$tier/labels.tsv" ] || "$GEN" --out "$WORK/test-$tier" --count "${COUNT:-300}" --seed "900$s" \
        --tier "$tier" --path mixed --fonts test --sizes 1280x720,1920x1080
done
export OMP_THREAD_LIMIT=1
VALIDATION=${VALIDATION_PHOTOS:-$(dirname "$0")/../../../shared/testdata/score-photos}
if [ -f "$VALIDATION/labels.jsonl" ]; then
    echo "Validation photos ($VALIDATION):"
    "$BUILD/bench/recognition/recognition_accuracy" --photos "$VALIDATION" \
        --tesseract "${TESSERACT_VALIDATION_INPUT:-levels}" --psm "${TESSERACT_PSM:-6}" --scale "${TESSERACT_SCALE:-1}" \
        --batch-timing yes
fi
STEPLOG_BENCH_PHOTOS=$WORK/sizes "$BUILD/bench/recognition/recognition_bench" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true
echo "Held-out photos of the project's generator:"
"$BUILD/bench/recognition/recognition_accuracy" --photos "$WORK/test-clean,$WORK/test-typical,$WORK/test-hard" \
    --tesseract "${TESSERACT_INPUT:-prepared}" --psm "${TESSERACT_PSM:-6}" --scale "${TESSERACT_SCALE:-1}" --batch-timing yes
if [ -f "$VALIDATION/labels.jsonl" ]; then
    echo "steplog-cli recognize against Tesseract, each a whole process per photo:"
    VALIDATION_PHOTOS=$VALIDATION "$(dirname "$0")/cli-vs-tesseract.sh" "$BUILD"
fi
