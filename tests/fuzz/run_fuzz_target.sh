#!/bin/sh
# Runs one fuzz target: scratch folder, then the target and its arguments (its kept corpus last).
# libFuzzer adds what it finds to the first corpus folder it is given and writes a crashing input
# beside the artifact prefix, so both go to a fresh scratch folder and the kept corpus stays as it
# is; a crash leaves its input there, to be kept under corpus/<target>/ once mended.
set -eu
scratch=$1
shift
target=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch/found"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "$target" -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch/found" "$@"
