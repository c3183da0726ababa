#!/usr/bin/env bash
# Runs the capture benchmark on a desktop of its own whose root window is 3840x2160 (two
# 1920x1080 monitors side by side and the frame buffer grown below them).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
export VELQA_DESKTOP_DIR=${VELQA_DESKTOP_DIR:-$(mktemp -d)/desk}
eval "$(tools/test_desktop.sh start)"
trap 'tools/test_desktop.sh stop >/dev/null 2>&1 || true' EXIT
xrandr --fb 3840x2160 >/dev/null 2>&1 || true
"$build/bench/capture_bench"
