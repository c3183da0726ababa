#!/usr/bin/env bash
# Prints the character error rate of velqa's OCR reading order on a rendered two-column page beside
# tesseract's on the same page.    bench/ocr_columns/run.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${VELQA_BENCH_BUILD:-$root/build}}" && pwd)
QT_QPA_PLATFORM=offscreen "$build/bench/ocr_columns_bench" "$build/models" "$build/bench/ocr-columns-work"
