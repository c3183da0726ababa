#!/usr/bin/env bash
# Runs the roads benchmark on the test desktop (started here when none is running).
#   bench/roads/run.sh [build folder] [rounds]
#   bench/roads/run.sh --single-codes [build folder] [rounds]   the 29 pictures of one code
# With VELQA_OTHER_TREE set to another tree's velqa, its runs alternate with this tree's.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=road_bench
default_rounds=9
if [ "${1:-}" = "--single-codes" ]; then
    program=single_code_roads
    default_rounds=3
    shift
fi
build="${1:-build}"
rounds="${2:-$default_rounds}"
source bench/support/desktop.sh
bench_desktop
export QT_QPA_PLATFORM=xcb
if [ -n "${VELQA_OTHER_TREE:-}" ]; then
    exec "$build/bench/$program" "$build/velqa" "$VELQA_OTHER_TREE" "$rounds"
fi
exec "$build/bench/$program" "$build/velqa" "$rounds"
