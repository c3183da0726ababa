#!/usr/bin/env bash
# The stitching engine beside OpenCV's template matching on the same frames and windows.
# Usage: bench/longstitch/run.sh [build folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/bench/longstitch_bench"
if [ ! -x "$program" ]; then
    echo "missing $program: build the longstitch_bench target first" >&2
    exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "== velqa stitching engine"
"$program" "$work"
echo "== peer: cv2.matchTemplate"
# Debian's interpreter carries python3-opencv.
exec /usr/bin/python3 "$here/peer.py" "$work"
