#!/usr/bin/env bash
# How long "Preparing…" shows before an MP4 starts. Through the built program (its desktop test
# recording_start_process_test, run here and read from its XML report): a freshly started
# resident's first start, beside a later start whose output was already played as it goes, the
# floor; quiet, then with five cores kept busy. Then the worker alone, spawn to its "ready" event:
# on an output nobody listened to (what a first start met before the start's warm-up listened
# to it), on one listened to for three seconds (what the warm-up leaves), and without sound.
#   bench/recording_start/run.sh [build folder] [runs]   (default: build, 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
build="$(cd "${1:-build}" && pwd)"
runs="${2:-5}"
tests="$build/tests/gif_gui_tests"
[ -x "$tests" ] && [ -x "$build/velqa" ] || { echo "missing $tests or $build/velqa: build the tree first" >&2; exit 2; }
source bench/support/desktop.sh
bench_desktop
work="$(mktemp -d)"
spinners=()
listener=""
cleanup() {
    for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
    rm -rf "$work"
    bench_desktop_cleanup
}
trap cleanup EXIT

export VELQA_SOURCE_DIR="$root" VELQA_BINARY_DIR="$build" VELQA_THIRD_PARTY_DIR="$root/.cache"

# One run of the desktop test: "first second" in ms, or nothing when it failed.
program_run() {
    local report="$work/report.xml"
    rm -f "$report"
    "$tests" --gtest_filter='RecordingStartProcess.*' --gtest_output="xml:$report" >"$work/test.log" 2>&1 || true
    python3 - "$report" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    case = ET.parse(sys.argv[1]).getroot().find(".//testcase")
    if case is not None and case.find("failure") is None:
        figures = {p.get("name"): p.get("value") for p in case.iter("property")}
        print(figures["first_start_ms"], figures["second_start_ms"])
except (OSError, ET.ParseError, KeyError):
    pass
PY
}

# The median, the largest and every figure of a list of numbers.
summary() {
    python3 -c 'import sys, statistics as s; v = [int(x) for x in sys.argv[1:]]; print("%d median, %d at most (%s)" % (s.median(v), max(v), ", ".join(map(str, v))) if v else "no run passed")' "$@"
}

through_program() {
    local label=$1 firsts=() seconds=() figures
    for ((i = 0; i < runs; i++)); do
        figures="$(program_run)"
        [ -n "$figures" ] || { echo "  run $i failed: $(tail -n 5 "$work/test.log")" >&2; continue; }
        firsts+=("${figures% *}")
        seconds+=("${figures#* }")
    done
    echo "$label"
    echo "  first start of a fresh resident, ms: $(summary "${firsts[@]}")"
    echo "  later start (the floor), ms:         $(summary "${seconds[@]}")"
}

echo "== through the program ($runs runs)"
through_program "quiet"
for ((i = 0; i < 5; i++)); do
    sh -c 'while :; do :; done' &
    spinners+=($!)
done
through_program "five cores busy"
for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
spinners=()

# Spawn to "ready" of the worker recording 640x360 with software encoding, in ms.
worker_ready_ms() {
    python3 - "$build/velqa" "$work/w.mp4" "$1" <<'PY'
import os, subprocess, sys, time
program, output, audio = sys.argv[1:4]
if os.path.exists(output):
    os.remove(output)
start = time.monotonic()
worker = subprocess.Popen([program, "--video-recorder-worker", "--output", output, "--left", "100", "--top", "100",
                           "--width", "640", "--height", "360", "--fps", "30", "--bitrate", "4000000",
                           "--audio", audio, "--encoder", "software", "--cursor", "off", "--capture", "dxgi"],
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
ready = None
for line in worker.stdout:
    if b'"ready"' in line:
        ready = time.monotonic() - start
        break
worker.stdin.write(b'{"protocol":1,"command":"stop"}\n')
worker.stdin.close()
worker.wait()
print(round(ready * 1000) if ready is not None else "")
PY
}

worker_runs() {
    local audio=$1 figures=() ms
    for ((i = 0; i < runs; i++)); do
        ms="$(worker_ready_ms "$audio")"
        [ -n "$ms" ] && figures+=("$ms")
    done
    summary "${figures[@]}"
}

echo
echo "== the worker alone, spawn to ready ($runs runs)"
echo "  system sound, output nobody listened to, ms: $(worker_runs system)"
parec -d @DEFAULT_MONITOR@ --latency-msec=10 >/dev/null 2>&1 &
listener=$!
# The output plays as it goes once the block it rendered ahead (up to two seconds) has played.
sleep 3
echo "  system sound, output listened to, ms:       $(worker_runs system)"
kill "$listener" 2>/dev/null || true
listener=""
echo "  no sound (the worker's floor), ms:          $(worker_runs none)"
