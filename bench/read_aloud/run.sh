#!/usr/bin/env bash
# Runs the read-aloud benchmark on the test desktop, whose sound server plays into a null sink.
#   bench/read_aloud/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop sound
"$build/bench/read_aloud_bench"
