#!/usr/bin/env bash
# Retrains the paragraph grouping's link trees from scratch: renders the seeded ground truth,
# collects the link features on it, trains, writes resources/translation_ui/paragraph_link.trees
# and prints the share of paragraphs recovered on a held-out set, rule beside trees. Needs a build
# (build/bench/paragraph_truth_bench) and scikit-learn, selenium and Chromium
# (bench/packages.txt).
#   tools/paragraph_truth/retrain.sh [pages per set and scale]     (VELQA_BENCH_BUILD: build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
pages=${1:-60}
work="$build/paragraph-truth"
rm -rf "$work" && mkdir -p "$work"
/usr/bin/python3 "$root/tools/paragraph_truth/generate.py" "$work/truth" --pages "$pages" --no-images
/usr/bin/python3 "$root/tools/paragraph_truth/generate.py" "$work/held-out" --pages 10 --seed 7 --no-images
"$build/bench/paragraph_truth_bench" features "$work/truth" "$work/features.csv"
/usr/bin/python3 "$root/tools/paragraph_truth/train.py" "$work/features.csv" "$root/resources/translation_ui/paragraph_link.trees"
"$build/bench/paragraph_truth_bench" evaluate "$work/held-out" "$root/resources/translation_ui/paragraph_link.trees"
