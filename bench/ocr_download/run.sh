#!/bin/sh
# tools/bench.sh ocr_download [model megabytes] [rounds]
exec /usr/bin/python3 "$(dirname "$0")/ocr_download_bench.py" "$@"
