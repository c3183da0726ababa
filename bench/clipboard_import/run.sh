#!/usr/bin/env bash
# The import's rate, the store alone and the program's, beside the bare INSERT floor, on a desktop
# of its own:  tools/bench.sh clipboard_import [options and row counts of clipboard_import_bench]
# The resident's memory over an import made as the user makes one:
#              tools/bench.sh clipboard_import --resident [row counts]
# The resident's answer to a ping at the import's end:
#              tools/bench.sh clipboard_import --end [row counts]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
source bench/support/desktop.sh
bench_desktop own
if [ "${1:-}" = "--resident" ]; then
    shift
    VELQA_BINARY_DIR="$PWD/$build" VELQA_SOURCE_DIR="$PWD" "$build/bench/import_resident_bench" "$@" 2>/dev/null
elif [ "${1:-}" = "--end" ]; then
    shift
    VELQA_BINARY_DIR="$PWD/$build" VELQA_SOURCE_DIR="$PWD" "$build/bench/import_end_answer_bench" "$@" 2>/dev/null
else
    "$build/bench/clipboard_import_bench" "$@" 2>/dev/null
fi
