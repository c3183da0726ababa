#!/usr/bin/env bash
# Runs one desktop test on a test desktop of its own.
#   tools/on_test_desktop.sh <test program> [arguments]
# Under tools/run_tests.sh, ctest hands each desktop test one of several private desktops
# (resource "desktops" of the resource file run_tests.sh writes) and this attaches the test to the
# one it was given: its X server, D-Bus session and PulseAudio daemon. Outside such a run the test
# uses the desktop of the environment and takes turns there with other desktop tests, since they
# share one pointer and one keyboard focus.
set -euo pipefail
given=${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}
if [ -n "$given" ] && [ -n "${VELQA_TEST_DESKTOPS_DIR:-}" ]; then
    id=${given#id:}
    id=${id%%,*}
    # shellcheck disable=SC1090
    source "$VELQA_TEST_DESKTOPS_DIR/$id/env"
    exec "$@"
fi
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
    exec flock "$XDG_RUNTIME_DIR/velqa-desktop-tests.lock" "$@"
fi
exec "$@"
