#!/usr/bin/env bash
# Runs the roads benchmark on the test desktop (started here when none is running).
#   bench/roads/run.sh [build folder] [rounds]
# With VELQA_OTHER_TREE set to another tree's velqa, its runs alternate with this tree's.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
rounds="${2:-9}"
source bench/support/desktop.sh
bench_desktop
export QT_QPA_PLATFORM=xcb
if [ -n "${VELQA_OTHER_TREE:-}" ]; then
    exec "$build/bench/road_bench" "$build/velqa" "$VELQA_OTHER_TREE" "$rounds"
fi
exec "$build/bench/road_bench" "$build/velqa" "$rounds"
