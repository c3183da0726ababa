#!/usr/bin/env bash
# Installs what is missing, builds, and starts velqa. Without a display it starts the test
# desktop first and runs velqa there.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
velqa_setup
velqa_build

if [ -z "${DISPLAY:-}" ]; then
    eval "$(VELQA_DESKTOP_DIR="$PWD/build/run-desktop" tools/test_desktop.sh start)"
    trap 'VELQA_DESKTOP_DIR="$PWD/build/run-desktop" tools/test_desktop.sh stop' EXIT
    echo "velqa runs on the virtual display $DISPLAY. To look at it:"
    echo "  DISPLAY=$DISPLAY import -window root /tmp/velqa-screen.png"
    build/velqa "$@"
else
    exec build/velqa "$@"
fi
