#!/usr/bin/env bash
# Rebuilds data/neuralNetwork.json from scratch: generated photos -> digit images -> training.
# Deterministic: the photo sets come from fixed seeds and the training from --seed 2 with a fixed
# thread count (6). Takes a while (see README.md in this folder); run it in the background. The
# training faces come from Debian font packages that tools/digit-trainer/install-fonts.sh installs.
#   tools/digit-trainer/train-network.sh BUILD_DIR [OUT_JSON]
set -euo pipefail
BUILD=${1:?build directory}
OUT=${2:-$BUILD/neuralNetwork.json}
GEN=$BUILD/tools/score-photo-gen/score-photo-gen
TRAINER=$BUILD/tools/digit-trainer/digit-trainer
WORK=$BUILD/digit-training
SHARDS=${SHARDS:-6}
mkdir -p "$WORK/samples"

make_set() {  # name seed tier path sizes count
    if [ ! -f "$WORK/$1/labels.tsv" ]; then
        "$GEN" --out "$WORK/$1" --count "$6" --seed "$2" --tier "$3" --path "$4" --fonts train --sizes "$5" \
            --proportional "${PROPORTIONAL:-0.3}" --threads "${THREADS:-6}"
    fi
}
make_set train-cam 101 mixed camera 1280x720,1920x1080 5000
make_set train-gal 202 mixed gallery 768x1024,900x1200,1200x1600 2500
make_set train-hard 333 hard mixed 1280x720,1920x1080 2000
make_set val 303 mixed mixed 1280x720,1920x1080 300

extract() {  # name
    for k in $(seq 0 $((SHARDS - 1))); do
        "$TRAINER" extract --photos "$WORK/$1" --out "$WORK/samples/$1.$k.bin" --shard "$k/$SHARDS" &
    done
    wait
}
for set in train-cam train-gal train-hard val; do extract $set; done

TRAIN=$(ls "$WORK"/samples/train-*.bin | paste -sd,)
VAL=$(ls "$WORK"/samples/val.*.bin | paste -sd,)
"$TRAINER" train --samples "$TRAIN" --val "$VAL" --out "$OUT" --hidden "${HIDDEN:-64}" --epochs "${EPOCHS:-30}" \
    --seed "${SEED:-2}" --lr "${LR:-0.5}" --batch "${BATCH:-64}" --threads "${THREADS:-6}" --augment "${AUGMENT:-0.3}"
