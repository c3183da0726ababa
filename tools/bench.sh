#!/usr/bin/env bash
# Runs one benchmark: tools/bench.sh <folder under bench/> [arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
velqa_setup
missing=$(grep -v '^\s*#' bench/packages.txt | awk 'NF {print $1}' | while read -r p; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q '^installed$' || echo "$p"; done)
[ -n "$missing" ] && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
velqa_build
# The benchmarks are not in the default build.
cmake --build build --target velqa_review_programs --parallel "${VELQA_JOBS:-$(nproc)}"
name=$1; shift
if [ -x "bench/$name/run.sh" ]; then
    exec "bench/$name/run.sh" "$@"
fi
exec "build/bench/$name" "$@"
