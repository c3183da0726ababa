#!/usr/bin/env bash
# Runs the clipboard capture benchmark on a desktop of its own: tools/bench.sh clipboard_capture [copies]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
source bench/support/desktop.sh
bench_desktop own
"$build/bench/clipboard_capture_bench" "$@"
