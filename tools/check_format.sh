#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format (the root .clang-format)
# makes of it; prints the files. Checks only, changes nothing: `clang-format -i <file>` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.c' | grep -v '^build/')
[ "${#files[@]}" -eq 0 ] && exit 0
drift=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
if [ -n "$drift" ]; then
    echo "check_format: these files do not follow .clang-format:" >&2
    echo "$drift" >&2
    exit 1
fi
