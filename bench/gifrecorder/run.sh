#!/usr/bin/env bash
# The GIF engine beside its peers on the same inputs: tjbench for the JPEG settings of a captured
# frame, ffmpeg's palettegen/paletteuse and gifsicle -O2 for the export, vips for the resize, and
# the PSNR of every exported frame against its source.
# Usage: bench/gifrecorder/run.sh [build folder] [export seconds]   (needs $DISPLAY for the grabs)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-30}"
program="$build/bench/gifrecorder_bench"
if [ ! -x "$program" ]; then
    echo "missing $program: build the gifrecorder_bench target first" >&2
    exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "== velqa GIF engine"
"$program" "$work" "$seconds" | tee "$work/velqa.txt"
read -r _ frames width height fps < <(grep '^frames ' "$work/velqa.txt")

echo "== peer: tjbench (quality 90, 4:4:4, compression only)"
for h in 720 1080; do
    # tjbench reports frames a second of compression first ("Compress --> Frame rate: N fps").
    fps=$(cd "$work" && tjbench "frame_$h.ppm" 90 -subsamp 444 -benchtime 2 -warmup 1 2>/dev/null |
        awk '/Frame rate/ { print $(NF - 1); exit }')
    awk -v h="$h" -v f="${fps:-0}" 'BEGIN { printf "%-34s %10.2f\n", h "p q90 4:4:4", (f > 0 ? 1000 / f : 0) }'
done

echo "== peer: ffmpeg palettegen + paletteuse (same decoded frames)"
start=$(date +%s.%N)
ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s "${width}x${height}" -r "$fps" -i "$work/frames.rgb" \
    -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -y "$work/ffmpeg.gif"
end=$(date +%s.%N)
awk -v f="$frames" -v s="$start" -v e="$end" -v b="$(stat -c %s "$work/ffmpeg.gif")" \
    'BEGIN { printf "%-34s %10.1f %10.0f\n", "ffmpeg", f / (e - s), b / 1024 }'

echo "== peer: gifsicle -O2 on velqa's file"
start=$(date +%s.%N)
gifsicle -O2 "$work/velqa.gif" -o "$work/gifsicle.gif"
end=$(date +%s.%N)
awk -v f="$frames" -v s="$start" -v e="$end" -v b="$(stat -c %s "$work/gifsicle.gif")" \
    'BEGIN { printf "%-34s %10.1f %10.0f\n", "gifsicle -O2", f / (e - s), b / 1024 }'

echo "== PSNR against the source frames (dB: mean, worst)"
for gif in velqa ffmpeg; do
    /usr/bin/python3 "$here/psnr.py" "$work/$gif.gif" "$work/frames.rgb" | sed "s/^/$gif: /"
done

echo "== peer: vips resize (Lanczos-3, decode included)"
for scale in 0.8333 0.5 0.3333; do
    start=$(date +%s.%N)
    for _ in $(seq 1 10); do vips resize "$work/stored_0.jpg" "$work/resized.v" "$scale" --kernel lanczos3; done
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v k="$scale" 'BEGIN { printf "%-34s %10.2f ms/frame (process start included)\n", "vips x" k, (e - s) * 100 }'
done
echo "(the machine is shared: figures vary with its load)"
