#!/usr/bin/env bash
# Times velqa's clipboard store on a 100 000-item history beside SQLite's instr(lower()) scan,
# the walk floor and better-sqlite3 with a folded contains function, then adds at the limit.
#   bench/clipboard_store/run.sh [runs]    (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
runs=${1:-20}
work="$build/bench/clipboard-store-work"
peer="$build/bench/clipboard-store-peer"

# The JS peer, installed once into the (git-ignored) build folder.
if [ ! -f "$peer/node_modules/better-sqlite3/package.json" ]; then
    mkdir -p "$peer"
    cp "$root/bench/clipboard_store/peer-package.json" "$peer/package.json"
    (cd "$peer" && npm install --no-audit --no-fund --silent)
fi

mkdir -p "$work"
"$build/bench/clipboard_store_bench" build "$work/history.db"
echo "--- search, 100 000 items, first page of 38 (median of $runs)"
"$build/bench/clipboard_store_bench" search "$work/history.db" "$runs"
node "$root/bench/clipboard_store/peer.mjs" "$peer/node_modules" "$work/history.db" "$runs"
echo "--- adding with trimming at the history limit (median of $((runs * 10)))"
"$build/bench/clipboard_store_bench" add "$work/adds" "$((runs * 10))"
