#!/bin/sh
# bench/updater_install/run.sh [megabytes] [rounds] [wait seconds]
exec build/bench/updater_install_bench "$@"
