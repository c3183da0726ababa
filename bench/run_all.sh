#!/usr/bin/env bash
# Runs every benchmark that carries a speed figure once, on one test desktop, and prints one table:
# figure, velqa, peer, floor, target, met or not. Each benchmark's output stays in the log folder.
# Usage: bench/run_all.sh [build folder [benchmark name ...]]   (default: build, every benchmark)
# Peers come from bench/packages.txt (tools/bench.sh installs them); a missing one is "not measured".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
logs="$build/bench/run-all"
cd "$root"
# The benchmarks are not in the default build.
cmake --build "$build" --target velqa_review_programs
export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-$build/bench-desktop}"
source bench/support/desktop.sh
bench_desktop new
export QT_QPA_PLATFORM=xcb
# Debian's interpreter carries python3-opencv and python3-skimage, which the benchmarks' helpers use.
/usr/bin/python3 "$root/bench/run_all.py" "$build" "$logs" "${@:2}"
