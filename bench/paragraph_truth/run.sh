#!/usr/bin/env bash
# The paragraph grouping beside its peer, on a held-out rendered set (seed 7): the share of truth
# paragraphs recovered exactly, with the rule and with the trained trees, beside tesseract's own
# paragraphs on the same pages; then the time to group 1000 lines beside the floor of sorting them.
#   bench/paragraph_truth/run.sh [pages per set and scale]     (VELQA_BENCH_BUILD: build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
pages=${1:-5}
work="$build/bench/paragraph-truth-work"
rm -rf "$work" && mkdir -p "$work"
/usr/bin/python3 "$root/tools/paragraph_truth/generate.py" "$work/truth" --pages "$pages" --seed 7
echo "velqa (rendered line boxes):"
"$build/bench/paragraph_truth_bench" evaluate "$work/truth" "$root/resources/translation_ui/paragraph_link.trees"
echo "tesseract (its own paragraphs on the screenshots):"
/usr/bin/python3 "$root/bench/paragraph_truth/tesseract_paragraphs.py" "$work/truth"
echo "1000 lines:"
"$build/bench/paragraph_truth_bench" time "$work/truth" 1000
