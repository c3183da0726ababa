#!/usr/bin/env bash
# Smart erase beside OpenCV's Telea and Navier-Stokes inpainting, on the same images and masks.
# Usage: bench/smart_erase/run.sh [build folder [image name ...]]   (default: build, every image)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/bench/smart_erase_bench"
if [ ! -x "$program" ]; then
    echo "missing $program: build the smart_erase_bench target first" >&2
    exit 2
fi
# Debian's interpreter carries python3-opencv and python3-skimage.
exec /usr/bin/python3 "$here/compare.py" "$program" "${@:2}"
