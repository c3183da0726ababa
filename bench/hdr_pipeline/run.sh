#!/usr/bin/env bash
# The HDR conversion needs no display: the frame is synthetic.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec "${VELQA_BUILD_DIR:-build}/bench/hdr_pipeline_bench" "$@"
