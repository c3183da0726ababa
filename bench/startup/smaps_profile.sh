#!/usr/bin/env bash
# Where a resident velqa's memory goes: starts it in a fresh home on the test desktop (started here
# when none is running), waits the idle time the start-up benchmark waits, and sums the resident
# set of /proc/<pid>/smaps by what each mapping holds.
#   bench/startup/smaps_profile.sh [build folder [further [app] settings lines]]
#   e.g. bench/startup/smaps_profile.sh build "preload_ocr=false"
# VELQA_PROGRAM names another program than the build folder's velqa (an earlier build, say).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source bench/support/desktop.sh
bench_desktop
home=$(mktemp -d)
velqa_pid=
trap 'if [ -n "$velqa_pid" ]; then kill "$velqa_pid" 2>/dev/null || true; wait "$velqa_pid" 2>/dev/null || true; fi; rm -rf "$home"; bench_desktop_cleanup' EXIT
mkdir -p "$home/sandbox/roaming/Velqa"
printf '[app]\nhas_run_before=true\n%s\n' "${2:-}" > "$home/sandbox/roaming/Velqa/settings.ini"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    VELQA_TEST_SANDBOX=$home/sandbox "${VELQA_PROGRAM:-$build/velqa}" >/dev/null 2>&1 &
velqa_pid=$!
sleep 12 # the benchmark's 10 s of idling after the tray icon
grep -E '^(Rss|Anonymous|Shmem|Pss_Shmem)' "/proc/$velqa_pid/smaps_rollup" || true
# One line a mapping: its name (heap, stack, a file, or anonymous), resident kB, anonymous kB.
awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; next }
    /^Rss:/ { rss[name] += $2; next }
    /^Anonymous:/ { anon[name] += $2; next }
    END {
        for (n in rss) {
            group = n
            if (n ~ /libonnxruntime/) group = "ONNX Runtime (code and data)"
            else if (n ~ /libQt6/ || n ~ /qt6\/plugins/) group = "Qt libraries and plug-ins"
            else if (n ~ /\/velqa$/) group = "velqa (code and data)"
            else if (n ~ /SYSV|memfd:xorg/) group = "X shared memory (backing stores, grabs)"
            else if (n ~ /\.so/) group = "other libraries"
            else if (n ~ /^\[anonymous\]$/) group = "anonymous mappings (thread heaps, arenas, stacks)"
            else if (n ~ /^\/(usr|var|etc)\// || n ~ /\.(ttf|otf|cache)$/) group = "other files (fonts, caches)"
            g_rss[group] += rss[n]; g_anon[group] += anon[n]
        }
        for (g in g_rss)
            if (g_rss[g] >= 512)
                printf "%8.1f MB  (anonymous %6.1f MB)  %s\n", g_rss[g] / 1024, g_anon[g] / 1024, g
    }' "/proc/$velqa_pid/smaps" | sort -rn
