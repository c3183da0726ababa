#!/usr/bin/env bash
# Runs the start-up benchmark on the test desktop (started here when none is running).
#   bench/startup/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
"$build/bench/startup_bench" "$build/velqa"
