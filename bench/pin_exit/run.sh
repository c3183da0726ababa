#!/usr/bin/env bash
# Times the orderly end with many pins open, on the test desktop (started here when none runs).
#   bench/pin_exit/run.sh [build folder] [pins] [runs] [owned]   (default: build 1000 3)
# "owned": the resident owns the clipboard at its end, with a clipboard manager running.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/support/desktop.sh
bench_desktop
python3 bench/pin_exit/pin_exit_bench.py "${1:-build}" "${2:-1000}" "${3:-3}" ${4:+"$4"}
