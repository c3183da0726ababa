#!/usr/bin/env bash
# The import's rate, the store alone and the program's, beside the bare INSERT floor, on a desktop
# of its own:  tools/bench.sh clipboard_import [options and row counts of clipboard_import_bench]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
source bench/support/desktop.sh
bench_desktop own
"$build/bench/clipboard_import_bench" "$@" 2>/dev/null
