#!/usr/bin/env bash
# Runs velqa's OCR engine, @gutenye/ocr-node (same PP-OCRv4 models, same ONNX Runtime, through
# Node.js) and tesseract (chi_sim+eng) on the same screenshots and prints one table:
# wall time per image, character error rate, peak memory, and our inference share.
# Then the 3840x2160 document again with velqa and ocr-node under one affinity mask at a time
# (VELQA_OCR_CPU_SETS, taskset lists, default "0,1 0-7"; empty for none).
#   bench/ocr/run.sh [repeats]        (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
repeats=${1:-3}
cache="$root/.cache"
runtime="$cache/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"
assets="$cache/ocr-models/assets"
peer="$cache/bench-ocr-node"
work="$build/bench/ocr-work"

# The Node.js peer, pinned to the same runtime and models; installed once into the cache.
if [ ! -f "$peer/node_modules/@gutenye/ocr-node/package.json" ]; then
    mkdir -p "$peer"
    cp "$root/bench/ocr/peer-package.json" "$peer/package.json"
    (cd "$peer" && ONNXRUNTIME_NODE_INSTALL=skip npm install --no-audit --no-fund --silent)
fi

rm -rf "$work" && mkdir -p "$work"
"$build/bench/ocr_bench" images "$work" 2>/dev/null

# Runs a command and stores its output and its peak resident memory (KiB).
measure() {
    local out=$1; shift
    /usr/bin/time -f '%M' -o "$out.rss" "$@" > "$out" 2>/dev/null
}

for image in "$work"/*.png; do
    name=$(basename "$image" .png)
    measure "$work/$name.ours" "$build/bench/ocr_bench" ours "$runtime" "$assets/ch_PP-OCRv4_det_infer.onnx" \
        "$assets/ch_PP-OCRv4_rec_infer.onnx" "$assets/ppocr_keys_v1.txt" "$image" "$repeats"
    measure "$work/$name.node" node "$root/bench/ocr/ocr_node_peer.mjs" "$peer/node_modules" "$image" "$repeats"
    # tesseract has no resident mode: each run is one process, timed whole.
    times=()
    for _ in $(seq "$repeats"); do
        start=$(date +%s%N)
        measure "$work/$name.tess.txt" tesseract "$image" stdout -l chi_sim+eng
        times+=($(( ($(date +%s%N) - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (repeats + 1) / 2 ))p" > "$work/$name.tess.us"
done

large="$work/screen_3840x2160.png"
for cpus in ${VELQA_OCR_CPU_SETS-0,1 0-7}; do
    measure "$work/cpus-$cpus.ours" taskset -c "$cpus" "$build/bench/ocr_bench" ours "$runtime" \
        "$assets/ch_PP-OCRv4_det_infer.onnx" "$assets/ch_PP-OCRv4_rec_infer.onnx" "$assets/ppocr_keys_v1.txt" \
        "$large" "$repeats"
    measure "$work/cpus-$cpus.node" taskset -c "$cpus" node "$root/bench/ocr/ocr_node_peer.mjs" "$peer/node_modules" \
        "$large" "$repeats"
done

python3 "$root/bench/ocr/table.py" "$work"
