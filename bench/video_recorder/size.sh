#!/usr/bin/env bash
# What an MP4 costs beside what it shows: velqa's worker at 4 Mbit/s beside ffmpeg's x11grab with
# libx264's defaults (and, offline, libx264's defaults with a key frame every two seconds as
# velqa writes them) and beside the floor (the same libx264 settings as velqa's, run offline on a
# lossless copy of the screen, so no capture and no timing in it), on an almost still screen (a
# still picture with a small moving patch) and on a fast scene (a full-screen moving test
# pattern), all three recording the same 1080p30 screen at the same time for the same seconds.
# Prints the file size, the SSIM of each file against the lossless copy (ffmpeg's ssim filter,
# at the frame offset that matches best, since the recorders start a few frames apart) and the
# dropped frames.
# Usage: bench/video_recorder/size.sh [build folder] [seconds]   (needs $DISPLAY of 1920x1080 or more)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-20}"
worker="$build/velqa"
[ -x "$worker" ] || { echo "missing $worker: build the velqa target first" >&2; exit 2; }
work="$(mktemp -d)"
scene=""
cleanup() {
    [ -n "$scene" ] && kill "$scene" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# SSIM of a recording against the lossless copy, over the whole recording at the offset of
# its first frames (either way) that matches best over two seconds.
ssim_at() {  # ssim_at <later file> <earlier file> <frames to skip in the later> [seconds]
    ffmpeg -i "$1" -i "$2" -lavfi \
        "[0:v]trim=start_frame=$3,setpts=PTS-STARTPTS[x];[1:v]setpts=PTS-STARTPTS[y];[x][y]ssim=shortest=1" \
        ${4:+-t "$4"} -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}
ssim_of() {
    local file="$1" reference="$work/lossless.mkv" best=0 best_args="" offset value
    for offset in 0 1 2 3 4 5 6 7 8; do
        for order in "$file $reference" "$reference $file"; do
            value=$(ssim_at $order "$offset" 2)
            if awk -v a="${value:-0}" -v b="$best" 'BEGIN { exit !(a > b) }'; then
                best="$value"
                best_args="$order $offset"
            fi
        done
    done
    # shellcheck disable=SC2086
    [ -n "$best_args" ] && ssim_at $best_args || echo "?"
}

frames_of() {
    ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}

measure() {
    local name="$1" graph="$2"
    # The worker never replaces a file: each scene records into an empty folder.
    rm -f "$work"/*.mp4 "$work"/*.mkv
    ffplay -loglevel quiet -noborder -left 0 -top 0 -x 1920 -y 1080 -f lavfi "$graph" >/dev/null 2>&1 &
    scene=$!
    sleep 2
    { sleep "$seconds"; } | "$worker" --video-recorder-worker --output "$work/velqa.mp4" --left 0 --top 0 \
        --width 1920 --height 1080 --fps 30 --bitrate 4000000 --audio none --encoder software --cursor off \
        --capture dxgi >"$work/velqa.events" 2>/dev/null &
    local velqa=$!
    ffmpeg -loglevel error -y -f x11grab -framerate 30 -video_size 1920x1080 -i "$DISPLAY+0,0" -t "$seconds" \
        -pix_fmt yuv420p "$work/ffmpeg.mp4" &
    local peer=$!
    ffmpeg -loglevel error -y -f x11grab -framerate 30 -video_size 1920x1080 -i "$DISPLAY+0,0" -t "$seconds" \
        -c:v ffv1 -pix_fmt yuv420p "$work/lossless.mkv"
    wait "$velqa" "$peer" || true
    kill "$scene" 2>/dev/null || true
    wait "$scene" 2>/dev/null || true
    scene=""
    # The floor: velqa's encoder settings on the lossless copy, offline.
    ffmpeg -loglevel error -y -i "$work/lossless.mkv" -c:v libx264 -profile:v main -preset veryfast \
        -tune zerolatency -threads 1 -g 60 -keyint_min 60 -bf 0 -crf 23 -maxrate 4M -bufsize 4M \
        -x264-params scenecut=0 -pix_fmt yuv420p "$work/floor.mp4"
    # libx264's defaults with velqa's key frame every two seconds (its seek points), offline.
    ffmpeg -loglevel error -y -i "$work/lossless.mkv" -c:v libx264 -g 60 -keyint_min 60 -pix_fmt yuv420p \
        "$work/keyed.mp4"
    local dropped
    dropped=$(sed -n 's/.*"event":"complete".*"dropped":\([0-9]*\).*/\1/p' "$work/velqa.events")
    local due=$((seconds * 30))
    printf "%-12s %-26s %10s %8s %14s\n" "$name" "velqa (4 Mbit/s)" "$(($(stat -c %s "$work/velqa.mp4") / 1024))" \
        "$(ssim_of "$work/velqa.mp4")" "${dropped:-?} dropped"
    printf "%-12s %-26s %10s %8s %14s\n" "" "ffmpeg libx264 defaults" "$(($(stat -c %s "$work/ffmpeg.mp4") / 1024))" \
        "$(ssim_of "$work/ffmpeg.mp4")" "$(frames_of "$work/ffmpeg.mp4")/$due frames"
    printf "%-12s %-26s %10s %8s %14s\n" "" "ffmpeg defaults, keys 2 s" "$(($(stat -c %s "$work/keyed.mp4") / 1024))" \
        "$(ssim_of "$work/keyed.mp4")" "-"
    printf "%-12s %-26s %10s %8s %14s\n" "" "floor (offline, same x264)" "$(($(stat -c %s "$work/floor.mp4") / 1024))" \
        "$(ssim_of "$work/floor.mp4")" "-"
}

echo "${seconds} s of 1080p30 on $DISPLAY"
printf "%-12s %-26s %10s %8s %14s\n" "scene" "recorder" "KiB" "SSIM" "frames"
measure "still" "smptehdbars=size=1920x1080:rate=30[bg];testsrc2=size=160x90:rate=30[patch];[bg][patch]overlay=40:40"
measure "fast" "testsrc2=size=1920x1080:rate=30"
