#!/usr/bin/env bash
# The resident's memory while the history takes in a large text copy and a pin shows it: a
# resident started in a sandbox of its own (its welcome wizard closed, the pin of the clipboard on
# Ctrl+2), left 12 s to settle, its peak reset, then 45.5 MB of text lines copied with xclip. Once
# the history has recorded it: the peak (VmHWM) above the resident set at rest and the resident set
# 3 s later. Then, the peak reset again, Ctrl+2 pins the clipboard's text; once the pin shows, its
# peak, then the pin is closed and the resident set read 30 s later. Runs on a desktop of its own.
#   bench/resident_memory/large_copy.sh [build folder]   (default: build)
# VELQA_BENCH_WRAP, when set, is put before the program (heaptrack, valgrind --tool=massif ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop own
work=$(mktemp -d)
resident=
copier=
finish() {
    [ -z "$copier" ] || kill "$copier" 2>/dev/null || true
    [ -z "$resident" ] || kill "$resident" 2>/dev/null || true
    [ -z "$resident" ] || wait "$resident" 2>/dev/null || true
    rm -rf "$work"
    bench_desktop_cleanup
}
trap finish EXIT
mkdir -p "$work/sandbox/roaming/Velqa"
printf '[app]\nlog_level=DEBUG\n[clipboard]\nhotkey=ctrl+3\npin_hotkey=ctrl+2\n' \
    > "$work/sandbox/roaming/Velqa/settings.ini"
python3 - "$work/copy.txt" <<'PY'
import random, sys
random.seed(7)
words = ['alpha', 'beta', 'gamma', 'delta', 'copied', 'line', 'text', 'of', 'the', 'log']
out, size, i = [], 0, 0
while size < 45_500_000:
    line = ' '.join(random.choice(words) for _ in range(10)) + ' %d\n' % i
    out.append(line); size += len(line); i += 1
open(sys.argv[1], 'w').write(''.join(out))
PY
logged() { grep -aqs "$1" "$work"/sandbox/local/Velqa/Logs/*.log 2>/dev/null; }
# The pid of the program itself, under a wrapper too.
program_pid() { pgrep -n -f "^$build/velqa\$" 2>/dev/null || pgrep -n -x velqa; }
mb() { echo $(($1 / 1024)); }
status_kb() { awk "/^$1:/{print \$2}" "/proc/$pid/status"; }
VELQA_TEST_SANDBOX="$work/sandbox" LANG=C.UTF-8 ${VELQA_BENCH_WRAP:-} "$build/velqa" > "$work/out.txt" 2>&1 &
resident=$!
# The welcome wizard is closed as a user would, with Escape; the hotkeys are registered once the
# start-up is over.
for _ in $(seq 1 600); do
    logged "Start-up preload finished" && break
    wizard=$(xdotool search --name "Welcome to Velqa" 2>/dev/null | head -1 || true)
    [ -z "$wizard" ] || xdotool windowfocus --sync "$wizard" key Escape 2>/dev/null || true
    sleep 0.2
done
sleep 12
pid=$resident
[ -z "${VELQA_BENCH_WRAP:-}" ] || pid=$(program_pid)
rest=$(status_kb VmRSS)
echo 5 > "/proc/$pid/clear_refs"
xclip -selection clipboard -i "$work/copy.txt" &
copier=$!
for _ in $(seq 1 1200); do logged "New content: ID=1" && break; sleep 0.1; done
sleep 3
peak=$(status_kb VmHWM)
copied=$(status_kb VmRSS)
printf 'rest %d MB; the copy: peak %d MB (%d MB above rest), %d MB above rest 3 s after it was recorded\n' \
    "$(mb "$rest")" "$(mb "$peak")" "$(mb $((peak - rest)))" "$(mb $((copied - rest)))"
echo 5 > "/proc/$pid/clear_refs"
xdotool key ctrl+2
for _ in $(seq 1 1200); do logged "Pin created" && break; sleep 0.1; done
pin=
for _ in $(seq 1 300); do
    pin=$(xdotool search --name "velqa pin" 2>/dev/null | head -1 || true)
    [ -n "$pin" ] && break
    sleep 0.1
done
sleep 3
peak=$(status_kb VmHWM)
shown=$(status_kb VmRSS)
[ -z "$pin" ] || xdotool windowfocus --sync "$pin" key Escape 2>/dev/null || true
for _ in $(seq 1 300); do logged "Pin closed" && break; sleep 0.1; done
sleep 30
closed=$(status_kb VmRSS)
printf 'the pin: peak %d MB above rest, %d MB above rest while shown, %d MB above rest 30 s after it was closed%s\n' \
    "$(mb $((peak - rest)))" "$(mb $((shown - rest)))" "$(mb $((closed - rest)))" \
    "$([ -n "$pin" ] || echo ' (no pin window was seen)')"
