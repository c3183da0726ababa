#!/usr/bin/env bash
# Runs the capture benchmark on a desktop of its own whose root window is 3840x2160 (two
# 1920x1080 monitors side by side and the frame buffer grown below them).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
source bench/support/desktop.sh
bench_desktop own
xrandr --fb 3840x2160 >/dev/null 2>&1 || true
"$build/bench/capture_bench"
