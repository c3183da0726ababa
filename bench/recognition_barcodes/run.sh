#!/usr/bin/env bash
# Barcode reading in one run: velqa's decode_barcodes on 4K captures with 1, 10 and 50 QR codes
# beside one Grayscale8 conversion (the floor) and the reader library's own pass, then
# ZXingReader (the library's reader program, same options: its defaults) and zbarimg on the same
# files, each timed as one process per file (PNG load included, like load_and_decode_ms).
# Then a crowded page of eighteen codes at 100 and 50 % beside ZXingReader, zbarimg and dmtxread.
#   bench/recognition_barcodes/run.sh [repeats]   (VELQA_BENCH_BUILD: the build folder, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELQA_BENCH_BUILD:-$root/build}
repeats=${1:-5}
work="$build/bench/recognition-barcodes-work"
rm -rf "$work" && mkdir -p "$work"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/recognition_barcode_bench" images "$work"
"$build/bench/recognition_barcode_bench" decode "$work" "$repeats"

# The best of the repeats for one command, in milliseconds.
best_ms() {
    local best=0
    for _ in $(seq "$repeats"); do
        local start end ms
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1 || true
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

printf 'codes\tZXingReader_ms\tZXingReader_found\tzbarimg_ms\tzbarimg_found\n'
for n in 1 10 50; do
    file="$work/codes_$n.png"
    zx_found=$(ZXingReader -1 "$file" 2>/dev/null | grep -c 'QRCode' || true)
    zb_found=$(zbarimg -q "$file" 2>/dev/null | grep -c '^QR-Code:' || true)
    printf '%s\t%s\t%s\t%s\t%s\n' "$n" "$(best_ms ZXingReader "$file")" "$zx_found" \
        "$(best_ms zbarimg -q "$file")" "$zb_found"
done

# The crowded page of eighteen codes (two Data Matrix, two Aztec, two QR, two PDF417, ten linear)
# 12 pixels apart, at 100 and 50 %: what velqa reads beside ZXingReader, zbarimg and dmtxread
# (Data Matrix only), each on the same PNG.
"$build/bench/recognition_barcode_bench" crowded "$work" "$repeats"
printf 'crowded page\tZXingReader_found\tzbarimg_found\tdmtxread_found\n'
for percent in 100 50; do
    file="$work/crowded_$percent.png"
    zx_found=$(ZXingReader -1 "$file" 2>/dev/null | grep -vc 'No barcode found' || true)
    zb_found=$(zbarimg -q "$file" 2>/dev/null | grep -c ':' || true)
    dm_found=$(timeout 120 dmtxread -n "$file" 2>/dev/null | grep -c . || true)
    printf '%s %%\t%s\t%s\t%s\n' "$percent" "$zx_found" "$zb_found" "$dm_found"
done

