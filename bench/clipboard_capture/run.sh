#!/usr/bin/env bash
# Runs the clipboard capture benchmark on a desktop of its own: tools/bench.sh clipboard_capture [copies]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
export VELQA_DESKTOP_DIR=${VELQA_DESKTOP_DIR:-$(mktemp -d)/desk}
eval "$(tools/test_desktop.sh start)"
trap 'tools/test_desktop.sh stop >/dev/null 2>&1 || true' EXIT
"$build/bench/clipboard_capture_bench" "$@"
