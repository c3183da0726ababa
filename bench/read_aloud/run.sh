#!/usr/bin/env bash
# Runs the read-aloud benchmark on the test desktop, whose sound server plays into a null sink.
#   bench/read_aloud/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
if [ -z "${PULSE_SERVER:-}" ]; then
    export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-${XDG_RUNTIME_DIR:-$HOME/.cache}/velqa-bench-desktop}"
    eval "$(tools/test_desktop.sh start)"
    trap 'tools/test_desktop.sh stop' EXIT
fi
"$build/bench/read_aloud_bench"
