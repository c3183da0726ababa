#!/usr/bin/env bash
# Prints velqa's OCR error rates with and without spaces and the word gaps it reads on pages of
# other fonts, sizes, pitches and greys, beside tesseract's on the same pages.
#   bench/ocr_print/run.sh [build folder] [alone] [page name part ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${VELQA_BENCH_BUILD:-$root/build}}" && pwd)
QT_QPA_PLATFORM=offscreen "$build/bench/ocr_print_bench" "$build/models" "$build/bench/ocr-print-work" "${@:2}"
