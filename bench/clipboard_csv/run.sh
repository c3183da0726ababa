#!/usr/bin/env bash
# The reader beside Python's csv module, then the import on a desktop of its own:
#   tools/bench.sh clipboard_csv [rows]     (rows of the import's file, 1 000 000 unless told)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
"$build/bench/clipboard_csv_bench"
source bench/support/desktop.sh
bench_desktop own
"$build/bench/clipboard_csv_import_bench" "$@" 2>/dev/null
