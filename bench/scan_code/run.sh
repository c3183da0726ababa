#!/usr/bin/env bash
# Runs the code scan benchmark on the test desktop (started here when none is running).
#   bench/scan_code/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
if [ -z "${DISPLAY:-}" ]; then
    export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-${XDG_RUNTIME_DIR:-$HOME/.cache}/velqa-bench-desktop}"
    eval "$(tools/test_desktop.sh start)"
    trap 'tools/test_desktop.sh stop' EXIT
fi
export QT_QPA_PLATFORM=xcb
"$build/bench/scan_code_bench"
