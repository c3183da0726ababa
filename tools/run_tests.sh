#!/usr/bin/env bash
# The test phase of test.sh: the private test desktop and ctest over the built tree, every test
# once. Any arguments go to ctest.
#   tools/run_tests.sh [--loopback-only] [ctest arguments]
# --loopback-only: this process is the first of a network namespace of its own (unshare --net),
# which has only its loopback device, still down: it is brought up, so that the tests' local
# servers answer while nothing reaches beyond the machine. The test desktop starts inside the
# namespace, so X11, D-Bus and PulseAudio (abstract sockets are per namespace) connect.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = "--loopback-only" ]; then
    shift
    ip link set lo up
fi

export VELQA_DESKTOP_DIR="$root/build/test-desktop"
eval "$(tools/test_desktop.sh start)"
trap '"$root/tools/test_desktop.sh" stop' EXIT

export QT_QPA_PLATFORM=xcb

# The tests' temporary files go to a folder of this run's own, which they must leave empty. It is
# in /tmp, not in the tree: the sandboxes under it hold sockets, whose paths must stay short. Open
# to every user as /tmp is: a test may go on in a sandbox as another user.
TMPDIR=$(mktemp -d /tmp/velqa-run.XXXXXX)
chmod 1777 "$TMPDIR"
export TMPDIR

cd build
# ctest's failure must not skip the check below, which also removes the folder.
set +e
# Every test runs once: a test that fails is a fault to mend, never a reason to run it again.
ctest --output-on-failure --parallel "${VELQA_TEST_JOBS:-$(nproc)}" "$@"
tests_status=$?
# What a test left behind in the temporary folder fails the run.
"$root/tools/check_test_temp.sh" "$TMPDIR" || tests_status=1
exit $tests_status
