#!/usr/bin/env bash
# Renders the OCR benchmark's screenshots and times the OCR service on them beside the engine.
#   bench/ocr_service/run.sh [repeats]        (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
repeats=${1:-5}
work="$build/bench/ocr-service-work"
rm -rf "$work" && mkdir -p "$work"
QT_QPA_PLATFORM=offscreen "$build/bench/ocr_bench" images "$work" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/ocr_service_bench" "$build/models" "$work"/*.png --repeats "$repeats"
