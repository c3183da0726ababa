#!/usr/bin/env bash
# Text pins of long texts, then 200 MB pinned from the clipboard beside xclip's bare transfer on a
# desktop of its own: tools/bench.sh text_pin
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VELQA_BUILD_DIR:-build}
"$build/bench/text_pin_bench"
source bench/support/desktop.sh
bench_desktop own
"$build/bench/text_pin_bench" --clipboard
