#!/usr/bin/env bash
# Runs the editor benchmark on the test desktop (started here when none is running).
#   bench/editor/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
"$build/bench/editor_bench" "$build/velqa" "$build/bench/editor_memory_probe"
