#!/usr/bin/env bash
# Runs the input latency benchmark on the test desktop (started here when none is running).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/support/desktop.sh
bench_desktop
build/bench/input_latency_bench "$@"
