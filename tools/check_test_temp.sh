#!/usr/bin/env bash
# Fails when a test run left anything in its own temporary folder (the TMPDIR its tests had):
# each entry is something a test, or a program a test started, made and never removed, and its
# name says which (Qt's temporary folders begin with the making program's name). The folder is
# removed either way, so that no run fills the machine's temporary folder.
#   tools/check_test_temp.sh <folder>
set -euo pipefail
folder=$1
# SQLite unlinks each temporary file of its own ("etilqs_…") the moment it has opened it, so one
# is left only by a process killed between those two calls, which the tests that kill a program
# on purpose may do; nothing else can leave one, so it says nothing about the tests.
# The tests' shared log folder (tests/support/log_capture.h, "velqa-test-log-…") is removed at
# exit while the logger still writes, and a last line may open the day's file in it again; it
# holds nothing but that log.
mapfile -t left < <(find "$folder" -mindepth 1 -maxdepth 1 ! -name 'etilqs_*' ! -name 'velqa-test-log-*' -printf '%f\n' | sort)
if [ "${#left[@]}" -eq 0 ]; then
    rm -rf "$folder"
    exit 0
fi
echo "check_test_temp: the tests left these in their temporary folder:" >&2
# Each with what it holds, which tells the test that made it.
for entry in "${left[@]}"; do
    echo "  $entry" >&2
    find "$folder/$entry" -mindepth 1 -maxdepth 3 -printf '    %P (%s bytes)\n' 2>/dev/null | head -n 20 >&2 || true
done
rm -rf "$folder"
exit 1
