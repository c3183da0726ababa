#!/usr/bin/env bash
# The test phase of test.sh: the private test desktops and ctest over the built tree, every test
# once. Any arguments go to ctest.
#   tools/run_tests.sh [--loopback-only] [ctest arguments]
# $VELQA_BUILD_DIR names the build folder whose tests run (by default build/; build-asan/ for the
# AddressSanitizer build of docs/ASAN.md).
# --loopback-only: this process is the first of a network namespace of its own (unshare --net),
# which has only its loopback device, still down: it is brought up, so that the tests' local
# servers answer while nothing reaches beyond the machine. The test desktops start inside the
# namespace, so X11, D-Bus and PulseAudio (abstract sockets are per namespace) connect.
#
# Desktop tests take turns on a desktop (one pointer, one keyboard focus), so with one desktop
# they run one after another while the processors idle. Several desktops side by side
# ($VELQA_TEST_DESKTOPS, by default a quarter of the processors, 2 to 4) let ctest give each
# desktop test one of them (resource "desktops"; tools/on_test_desktop.sh attaches the test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = "--loopback-only" ]; then
    shift
    ip link set lo up
fi

processors=$(nproc)
count=$(( processors / 4 ))
(( count < 2 )) && count=2
(( count > 4 )) && count=4
count=${VELQA_TEST_DESKTOPS:-$count}
# A desktop test mostly waits on the X server, the window manager and its own timers, so each
# desktop adds a test beside the processors' share.
jobs=${VELQA_TEST_JOBS:-$(( processors + count ))}

export VELQA_TEST_DESKTOPS_DIR="$root/build/test-desktops"
mkdir -p "$VELQA_TEST_DESKTOPS_DIR"
stop_desktops() {
    for ((i = 0; i < count; i++)); do
        VELQA_DESKTOP_DIR="$VELQA_TEST_DESKTOPS_DIR/$i" "$root/tools/test_desktop.sh" stop || true
    done
}
trap stop_desktops EXIT

# Started side by side, each on display numbers of its own.
pids=()
for ((i = 0; i < count; i++)); do
    VELQA_DESKTOP_DIR="$VELQA_TEST_DESKTOPS_DIR/$i" VELQA_DISPLAY_RANGE="$((71 + 20 * i)) $((90 + 20 * i))" \
        tools/test_desktop.sh start > /dev/null &
    pids+=($!)
done
started=()
for ((i = 0; i < count; i++)); do
    if wait "${pids[$i]}"; then
        started+=("$i")
    else
        echo "velqa: test desktop $i did not start" >&2
    fi
done
(( ${#started[@]} > 0 )) || { echo "velqa: no test desktop started" >&2; exit 1; }

{
    echo '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": ['
    sep=""
    for i in "${started[@]}"; do
        echo "$sep{\"id\": \"$i\", \"slots\": 1}"
        sep=","
    done
    echo ']}]}'
} > "$VELQA_TEST_DESKTOPS_DIR/resources.json"
echo "velqa: ${#started[@]} test desktops" >&2

# Anything else that opens the display finds the first desktop, as with a single one.
# shellcheck disable=SC1090
source "$VELQA_TEST_DESKTOPS_DIR/${started[0]}/env"
export QT_QPA_PLATFORM=xcb

# The tests' temporary files go to a folder of this run's own, which they must leave empty. It is
# in /tmp, not in the tree: the sandboxes under it hold sockets, whose paths must stay short. Open
# to every user as /tmp is: a test may go on in a sandbox as another user.
TMPDIR=$(mktemp -d /tmp/velqa-run.XXXXXX)
chmod 1777 "$TMPDIR"
export TMPDIR

cd "${VELQA_BUILD_DIR:-build}"
# ctest's failure must not skip the check below, which also removes the folder.
set +e
# Every test runs once: a test that fails is a fault to mend, never a reason to run it again.
ctest --output-on-failure --parallel "$jobs" --resource-spec-file "$VELQA_TEST_DESKTOPS_DIR/resources.json" "$@"
tests_status=$?
# What a test left behind in the temporary folder fails the run.
"$root/tools/check_test_temp.sh" "$TMPDIR" || tests_status=1
exit $tests_status
