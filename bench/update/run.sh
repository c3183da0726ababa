#!/bin/sh
# tools/bench.sh update [package megabytes] [rounds]
exec /usr/bin/python3 "$(dirname "$0")/update_bench.py" "$@"
