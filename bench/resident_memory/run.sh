#!/usr/bin/env bash
# Runs the resident-memory benchmark on the test desktop (started here when none is running).
#   bench/resident_memory/run.sh [build folder [starts]]   (default: build, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
"$build/bench/resident_memory_bench" "$build/velqa" "${2:-3}"
