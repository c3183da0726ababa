#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: logic tests anywhere, desktop
# tests on the private test desktop. Ends with ctest's summary.
#   ./test.sh                 everything
#   ./test.sh -L unit         only one label (any ctest arguments pass through)
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
# The processor time of each step, so that what a run costs can be read off its log.
# tools/cold_run.sh reads these lines into its table of phases.
cpu_seconds() { awk -v tick="$(getconf CLK_TCK)" '{printf "%d", ($16 + $17) / tick}' "/proc/$$/stat"; }
step_began=$(cpu_seconds)
step_wall=$SECONDS
step_done() {
    local now
    now=$(cpu_seconds)
    echo "velqa: $1 took $((now - step_began)) s of processor time in $((SECONDS - step_wall)) s" >&2
    step_began=$now
    step_wall=$SECONDS
}
velqa_setup
step_done "the set-up"
# The tree follows .clang-format and the dependency order before anything is built, every
# platform service goes through the integration, every interface text has its entry in all
# five translation files and is asked in the context that holds it, every Chinese log template
# has its English one, and every label shows outside text as plain text. Once CMake has written which sources each target compiles, no two
# sources of a target declare one file-local name (they may share a unity batch).
# The checks run side by side with the configuration, each one's output kept apart and shown in
# order, so that a cold run spends no processor idle on them.
checks=(tools/check_format.sh tools/check_layering.py tools/check_inline_names.py tools/check_platform_services.py
    tools/tr_coverage.py tools/check_tr_context.py tools/log_templates.py tools/check_plain_labels.py)
check_dir=$(mktemp -d)
check_pids=()
for ((i = 0; i < ${#checks[@]}; i++)); do
    "${checks[$i]}" > "$check_dir/$i" 2>&1 &
    check_pids+=($!)
done
velqa_configure
checks_status=0
for ((i = 0; i < ${#checks[@]}; i++)); do
    wait "${check_pids[$i]}" || { echo "velqa: ${checks[$i]} failed" >&2; checks_status=1; }
    cat "$check_dir/$i"
done
rm -rf "$check_dir"
[ $checks_status -eq 0 ] || exit 1
tools/check_unity_names.py build
step_done "configuring and checking the tree"
velqa_build
step_done "the build"
# The benchmarks and galleries are left out of the default build, so a change that breaks one
# would go unseen until somebody wants its figures or pictures: they are built here, after the
# program, from the objects it already made. No test runs them, so they are built beside the
# tests at the lowest priority, in the processor time the tests leave, and a failure to build one
# fails the run after the tests' word.
review_log=$(mktemp)
nice -n 19 cmake --build build --target velqa_review_programs --parallel "${VELQA_JOBS:-$(nproc)}" \
    > "$review_log" 2>&1 &
review_pid=$!
# Every program source compiles on its own, not only after the sources before it in its unity
# batch, and every program header on its own, without the precompiled header; the engines and the
# platform layer parse with clang as well, so that they stay standard C++ that more than one
# compiler accepts (what was accepted before is not parsed again).
# It runs beside the tests at the lowest priority: the tests wait on their desktops much of the
# time, and this takes what processor time they leave, never theirs. Its word comes after theirs.
alone_log=$(mktemp)
nice -n 19 python3 tools/check_sources_alone.py build clang++ > "$alone_log" 2>&1 &
alone_pid=$!

# The tests run where only loopback exists (a network namespace of their own, the test desktop
# inside it): a test that tries to reach beyond the machine fails instead of sending anything.
# Making one needs root; elsewhere they run with the machine's network, and this says so.
status=0
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
    unshare --net -- tools/run_tests.sh --loopback-only "$@" || status=$?
else
    echo "velqa: no network namespace for the tests (it needs root and unshare); they run with this machine's network" >&2
    tools/run_tests.sh "$@" || status=$?
fi
review_status=0
wait $review_pid || review_status=$?
if [ $review_status -ne 0 ]; then
    cat "$review_log"
    echo "velqa: the benchmarks and galleries did not build" >&2
fi
rm -f "$review_log"
alone_status=0
wait $alone_pid || alone_status=$?
cat "$alone_log"
rm -f "$alone_log"
# One figure for the three: the shell counts a background job's time whenever it happens to reap it.
step_done "the tests with the benchmarks' and galleries' build and the check of sources alone beside them"
[ $status -ne 0 ] || status=$review_status
[ $status -ne 0 ] || status=$alone_status
exit $status
