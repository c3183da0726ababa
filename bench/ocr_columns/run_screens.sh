#!/usr/bin/env bash
# Prints the reading-order character error rate of velqa's OCR on 3840x2160 screens of 12 to 14 px
# print in one, two and three numbered columns beside tesseract's on the same screens.
#   bench/ocr_columns/run_screens.sh [build folder] [lines] [alone]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${VELQA_BENCH_BUILD:-$root/build}}" && pwd)
QT_QPA_PLATFORM=offscreen "$build/bench/ocr_screen_order_bench" "$build/models" "$build/bench/ocr-screens-work" "${@:2}"
