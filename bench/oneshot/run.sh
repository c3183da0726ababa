#!/usr/bin/env bash
# Runs the one-shot benchmark on the test desktop (started here when none is running).
#   bench/oneshot/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
"$build/bench/oneshot_bench" "$build/velqa"
