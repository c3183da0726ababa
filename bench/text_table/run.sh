#!/usr/bin/env bash
# The table builder beside the recognition it follows, in one run: build_table and PP-OCR on the
# same 500-, 1500- and 3000-box screenshots, tesseract's recognition of them (one process each,
# timed whole), and ruling-line detection on a 4K capture beside a Grayscale8 conversion and
# OpenCV's morphological line extraction.
#   bench/text_table/run.sh [repeats]        (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
repeats=${1:-5}
work="$build/bench/text-table-work"
rm -rf "$work" && mkdir -p "$work"
"$build/bench/table_bench" images "$work"

"$build/bench/table_bench" build "$build/models" "$repeats"
printf 'boxes\ttesseract_ms\n'
for n in 500 1500 3000; do
    start=$(date +%s%N)
    tesseract "$work/table_$n.png" "$work/table_$n" tsv > /dev/null 2>&1
    printf '%s\t%s\n' "$n" "$(( ($(date +%s%N) - start) / 1000000 ))"
done
"$build/bench/table_bench" rules "$repeats"
/usr/bin/python3 "$root/bench/text_table/opencv_lines.py" "$work/capture_4k.png" "$repeats"
