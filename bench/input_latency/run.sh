#!/usr/bin/env bash
# Runs the input latency benchmark on the test desktop (started here when none is running).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then
    export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-${XDG_RUNTIME_DIR:-$HOME/.cache}/velqa-bench-desktop}"
    eval "$(tools/test_desktop.sh start)"
    trap 'tools/test_desktop.sh stop' EXIT
fi
build/bench/input_latency_bench "$@"
