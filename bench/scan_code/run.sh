#!/usr/bin/env bash
# Runs the code scan benchmark on the test desktop (started here when none is running).
#   bench/scan_code/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
export QT_QPA_PLATFORM=xcb
"$build/bench/scan_code_bench"
