#!/usr/bin/env bash
# The resident's peak while the history takes in a large text copy: a resident started in a
# sandbox of its own (its welcome wizard closed), left 12 s to settle, its peak reset, then 45.5 MB
# of text lines copied with xclip; once the history has recorded it, the peak (VmHWM) above the
# resident set at rest. Runs on a desktop of its own.
#   bench/resident_memory/large_copy.sh [build folder]   (default: build)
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
printf '[app]\nlog_level=DEBUG\n' > "$work/sandbox/roaming/Velqa/settings.ini"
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
logged() { grep -rqs "$1" "$work/sandbox/local" 2>/dev/null; }
VELQA_TEST_SANDBOX="$work/sandbox" LANG=C.UTF-8 "$build/velqa" > "$work/out.txt" 2>&1 &
resident=$!
for _ in $(seq 1 300); do
    wizard=$(xdotool search --name "Welcome to Velqa" 2>/dev/null | head -1 || true)
    [ -n "$wizard" ] && { xdotool windowclose "$wizard" 2>/dev/null || true; break; }
    sleep 0.1
done
for _ in $(seq 1 300); do logged "Tray icon shown" && break; sleep 0.1; done
sleep 12
rest=$(awk '/VmRSS/{print $2}' "/proc/$resident/status")
echo 5 > "/proc/$resident/clear_refs"
xclip -selection clipboard -i "$work/copy.txt" &
copier=$!
for _ in $(seq 1 600); do logged "New content: ID=1" && break; sleep 0.1; done
sleep 3
peak=$(awk '/VmHWM/{print $2}' "/proc/$resident/status")
now=$(awk '/VmRSS/{print $2}' "/proc/$resident/status")
printf 'rest %d MB, peak %d MB (%d MB above rest), %d MB 3 s after the copy was recorded\n' \
    $((rest / 1024)) $((peak / 1024)) $(((peak - rest) / 1024)) $((now / 1024))
