#!/usr/bin/env bash
# The exact-grid share per set on a held-out rendered set: from the rendered runs' boxes and
# through real PP-OCR, each with the rules alone and with the trained trees, beside tesseract's
# word boxes split by projection gaps.
#   bench/table_truth/run.sh [tables per set and scale]     (VELQA_BENCH_BUILD: build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
tables=${1:-10}
work="$build/bench/table-truth-work"
rm -rf "$work" && mkdir -p "$work"
"$root/tools/table_truth/generate.py" "$work/truth" --tables "$tables" --seed 7
rules="$work/no-trees"
mkdir -p "$rules"
echo "runs, rules:";   "$build/bench/table_truth_bench" score "$work/truth" "$rules"
echo "runs, trees:";   "$build/bench/table_truth_bench" score "$work/truth" "$root/resources/text_table"
echo "PP-OCR, rules:"; "$build/bench/table_truth_bench" score-ocr "$work/truth" "$build/models" "$rules"
echo "PP-OCR, trees:"; "$build/bench/table_truth_bench" score-ocr "$work/truth" "$build/models" "$root/resources/text_table"
echo "tesseract:";     "$root/bench/table_truth/tesseract_baseline.py" "$work/truth"
