#!/usr/bin/env bash
# Runs the recognition benchmarks: timing per photo size (Google Benchmark, medians of repeated
# runs) and accuracy per tier against the Tesseract peer on held-out generated photos.
#   bench/recognition/run.sh BUILD_DIR
# The held-out photos use fonts and seeds that no training set uses (score-photo-gen --fonts test).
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
STEPLOG_BENCH_PHOTOS=$WORK/sizes "$BUILD/bench/recognition/recognition_bench" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true
"$BUILD/bench/recognition/recognition_accuracy" --photos "$WORK/test-clean,$WORK/test-typical,$WORK/test-hard" \
    --tesseract "${TESSERACT_INPUT:-prepared}" --psm "${TESSERACT_PSM:-6}" --scale "${TESSERACT_SCALE:-1}" --batch-timing yes
