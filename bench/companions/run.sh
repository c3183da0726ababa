#!/usr/bin/env bash
# Runs the companions benchmark on the test desktop (started here when none is running).
#   bench/companions/run.sh [build folder] [moves]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
if [ -z "${DISPLAY:-}" ]; then
    export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-${XDG_RUNTIME_DIR:-$HOME/.cache}/velqa-bench-desktop}"
    eval "$(tools/test_desktop.sh start)"
    trap 'tools/test_desktop.sh stop' EXIT
fi
QT_QPA_PLATFORM=xcb "$build/bench/companions_bench" "${2:-2000}"
