#!/usr/bin/env bash
# Runs the companions benchmark on the test desktop (started here when none is running).
#   bench/companions/run.sh [build folder] [moves]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
QT_QPA_PLATFORM=xcb "$build/bench/companions_bench" "${2:-2000}"
