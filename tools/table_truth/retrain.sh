#!/usr/bin/env bash
# Retrains the table builder's trees from scratch: renders the seeded ground truth, collects the
# builder's features on it (first round with the rules, second round with the first round's
# trees, so that the later decisions see the rows the trained earlier ones choose), trains, and
# writes resources/text_table/*.trees. Needs a build (build/bench/table_truth_bench) and the
# packages bench/packages.txt lists for it (scikit-learn, Chromium).
#   tools/table_truth/retrain.sh [tables per set and scale]     (VELQA_BENCH_BUILD: build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
tables=${1:-30}
work="$build/table-truth"
rm -rf "$work" && mkdir -p "$work"
"$root/tools/table_truth/generate.py" "$work/truth" --tables "$tables"
"$build/bench/table_truth_bench" features "$work/truth" "$work/features-1"
"$root/tools/table_truth/train.py" "$work/features-1" "$work/trees-1"
"$build/bench/table_truth_bench" features "$work/truth" "$work/features-2" "$work/trees-1"
"$root/tools/table_truth/train.py" "$work/features-2" "$root/resources/text_table"
