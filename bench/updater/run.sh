#!/bin/sh
# tools/bench.sh updater [package megabytes] [rounds]
exec /usr/bin/python3 "$(dirname "$0")/updater_bench.py" "$@"
