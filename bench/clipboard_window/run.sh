#!/usr/bin/env bash
# The history window over 100 000 items beside its floors, then copyq holding as many items
# (shown through "copyq show", a black box) for the show-to-mapped figure.
#   bench/clipboard_window/run.sh [runs]    (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
runs=${1:-15}
# copyq's own interface adds items ever slower (10 000 take minutes, 100 000 most of an hour):
# COPYQ_ITEMS sets how many it holds, 10 000 unless told.
copyq_items=${COPYQ_ITEMS:-10000}
work=$(mktemp -d /tmp/velqa-bench-clipboard-window-XXXXXX)
# copyq writes its tabs while it exits: the folder goes once the server has ended.
trap 'copyq exit >/dev/null 2>&1 || true; wait; rm -rf "$work"' EXIT
export VELQA_TEST_SANDBOX="$work/sandbox"

"$build/bench/clipboard_store_bench" build "$work/history.db" >/dev/null
echo "--- shown to mapped, 100 000 items (median of $runs; target no slower than copyq)"
"$build/bench/clipboard_window_bench" map "$work/history.db" "$runs" 2>/dev/null
if command -v copyq >/dev/null && command -v xdotool >/dev/null; then
    export HOME="$work/copyq-home" XDG_CONFIG_HOME="$work/copyq-home/config" XDG_DATA_HOME="$work/copyq-home/data"
    mkdir -p "$XDG_CONFIG_HOME"
    copyq >/dev/null 2>&1 &
    until copyq eval 1 >/dev/null 2>&1; do sleep 0.1; done
    copyq config maxitems 100000 >/dev/null
    # Without its tray icon, which a desktop with a tray host keeps visible: the search for a
    # visible copyq window below would find the icon instead of the main window. The option
    # takes effect at the server's next start.
    copyq config disable_tray true >/dev/null
    copyq exit >/dev/null 2>&1 || true
    wait
    copyq >/dev/null 2>&1 &
    until copyq eval 1 >/dev/null 2>&1; do sleep 0.1; done
    # A thousand items a call.
    for batch in $(seq 0 $((copyq_items / 1000 - 1))); do
        items=()
        for k in $(seq 0 999); do items+=("item $((batch * 1000 + k)) data report meeting"); done
        copyq add "${items[@]}" >/dev/null
    done
    times=()
    for _ in $(seq "$runs"); do
        copyq hide >/dev/null
        while xdotool search --onlyvisible --class copyq >/dev/null 2>&1; do sleep 0.01; done
        start=$(date +%s%N)
        copyq show >/dev/null
        until xdotool search --onlyvisible --class copyq >/dev/null 2>&1; do :; done
        times+=($(( ($(date +%s%N) - start) / 1000 )))
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
    printf '%-34s %10.1f ms  (%s items)\n' "copyq show" "$(echo "$median / 1000" | bc -l)" "$(copyq count)"
else
    echo "copyq or xdotool not installed (bench/packages.txt)"
fi
echo "--- search as you type, 100 000 items (median of $runs)"
"$build/bench/clipboard_window_bench" search "$work/history.db" "$runs" 2>/dev/null
echo "--- a search typed and cleared, 100 000 items (medians of $runs)"
"$build/bench/clipboard_window_bench" type "$work/history.db" "$runs" 2>/dev/null
# A large history (BIG_ITEMS, 2 000 000 unless told; 0 leaves it out): writing it takes minutes.
big_items=${BIG_ITEMS:-2000000}
if [ "$big_items" -gt 0 ]; then
    "$build/bench/clipboard_store_bench" build "$work/big.db" "$big_items" >/dev/null
    echo "--- a search typed and cleared, $big_items items (medians of 3)"
    "$build/bench/clipboard_window_bench" type "$work/big.db" 3 2>/dev/null
    echo "--- the store alone, $big_items items"
    "$build/bench/clipboard_store_bench" search "$work/big.db" 3
fi
echo "--- scrolling one viewport a frame with page loads"
"$build/bench/clipboard_window_bench" scroll "$work/history.db" 2>/dev/null
