#!/usr/bin/env bash
# The MP4 recorder beside its peers: the NV12 conversion beside libswscale and a plain copy, the
# pause latency (video_recorder_bench), then the worker's CPU time and dropped frames beside
# ffmpeg's x11grab with libx264 on one thread at the same bit rate, both recording the same
# moving test pattern at 1080p30 and 1080p60 on cores 0 and 1 (taskset), and both recording the
# sound server's default output as AAC at 128 kbit/s while a tone plays there (when a sound
# server answers; without one both record the picture only); then, while x11perf keeps the X
# server busy, velqa's default (shared memory) and its copy-per-frame fallback beside x11grab at
# the same settings; then the size and SSIM of a still screen and a fast scene beside ffmpeg's
# default (size.sh).
# Usage: bench/video_recorder/run.sh [build folder] [seconds]   (needs $DISPLAY of 1920x1080 or more)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-60}"
program="$build/bench/video_recorder_bench"
worker="$build/velqa"
for needed in "$program" "$worker"; do
    if [ ! -x "$needed" ]; then
        echo "missing $needed: build the velqa and video_recorder_bench targets first" >&2
        exit 2
    fi
done
work="$(mktemp -d)"
pattern=""
tone=""
cleanup() {
    [ -n "$pattern" ] && kill "$pattern" 2>/dev/null || true
    [ -n "$tone" ] && pactl unload-module "$tone" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== velqa conversion and pause latency"
"$program" "$work" 2>/dev/null

# Moving content over the recorded area: a full-screen test pattern with a moving block.
ffplay -loglevel quiet -noborder -left 0 -top 0 -x 1920 -y 1080 \
    -f lavfi "testsrc2=size=1920x1080:rate=60" >/dev/null 2>&1 &
pattern=$!
sleep 2

# What the computer plays: a 1 kHz tone on the default output, recorded from its monitor.
velqa_audio=(--audio none)
ffmpeg_audio=()
ffmpeg_audio_codec=()
if sink="$(pactl get-default-sink 2>/dev/null)" && [ -n "$sink" ]; then
    tone="$(pactl load-module module-sine "sink=$sink" frequency=1000 2>/dev/null || true)"
    velqa_audio=(--audio system)
    ffmpeg_audio=(-f pulse -i "$sink.monitor")
    ffmpeg_audio_codec=(-c:a aac -b:a 128k -ar 48000 -ac 2)
    echo
    echo "both record the picture and the sound of $sink"
else
    echo
    echo "no sound server answers: both record the picture only"
fi

# CPU seconds (user + system) of a command, from /usr/bin/time.
cpu_of() {
    awk '{ print $1 + $2 }' "$1"
}

echo
printf "%-20s %14s %14s %14s %14s\n" "${seconds} s of moving" "velqa cpu s" "ffmpeg cpu s" "velqa dropped" \
    "ffmpeg frames"
for fps in 30 60; do
    out="$work/velqa_$fps.mp4"
    # The worker stops when its standard input ends: the sleep holds it open for the run. It reads
    # the screen through shared memory, as x11grab does.
    { sleep "$seconds"; } | taskset -c 0,1 /usr/bin/time -f "%U %S" -o "$work/velqa_$fps.time" \
        "$worker" --video-recorder-worker --output "$out" --left 0 --top 0 --width 1920 --height 1080 \
        --fps "$fps" --bitrate 8000000 "${velqa_audio[@]}" --encoder software --cursor off --capture dxgi \
        >"$work/velqa_$fps.events" 2>/dev/null || true
    dropped=$(grep '"event":"complete"' "$work/velqa_$fps.events" | sed 's/.*"dropped":\([0-9]*\).*/\1/')
    taskset -c 0,1 /usr/bin/time -f "%U %S" -o "$work/ffmpeg_$fps.time" \
        ffmpeg -loglevel error -y -f x11grab -framerate "$fps" -video_size 1920x1080 -i "$DISPLAY+0,0" \
        "${ffmpeg_audio[@]}" -t "$seconds" -c:v libx264 -threads 1 -preset veryfast -tune zerolatency \
        -profile:v main -b:v 8M -maxrate 8M -bufsize 8M -x264-params nal-hrd=cbr -g $((fps * 2)) -pix_fmt nv12 \
        "${ffmpeg_audio_codec[@]}" "$work/ffmpeg_$fps.mp4"
    # x11grab drops what it misses without saying so: its frames beside the ones due.
    frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "$work/ffmpeg_$fps.mp4")
    printf "%-20s %14.2f %14.2f %14s %14s\n" "1080p$fps" "$(cpu_of "$work/velqa_$fps.time")" \
        "$(cpu_of "$work/ffmpeg_$fps.time")" "${dropped:-?}" "${frames:-?}/$((seconds * fps))"
done

# A busy X server: x11perf keeps it copying windows while each recorder takes the same 1080p30
# at 8 Mbit/s for the same time. The recorder's default reads through shared memory; the copy
# per frame over the protocol (--capture gdi) is only its fallback where the display has no
# shared memory, and is shown for what it would cost here.
busy_seconds="${BUSY_SECONDS:-20}"
echo
echo "busy X server (x11perf -copywinwin500), ${busy_seconds} s of 1080p30 at 8 Mbit/s:"
printf "%-34s %10s %10s %16s\n" "recorder" "cpu s" "dropped" "frames"
x11perf -copywinwin500 -repeat 100000 -time 100000 >/dev/null 2>&1 &
busy=$!
velqa_busy() {
    local capture="$1" label="$2"
    { sleep "$busy_seconds"; } | taskset -c 0,1 /usr/bin/time -f "%U %S" -o "$work/busy_$capture.time" \
        "$worker" --video-recorder-worker --output "$work/busy_$capture.mp4" --left 0 --top 0 --width 1920 \
        --height 1080 --fps 30 --bitrate 8000000 --audio none --encoder software --cursor off \
        --capture "$capture" >"$work/busy_$capture.events" 2>/dev/null || true
    local complete dropped frames
    complete="$(grep '"event":"complete"' "$work/busy_$capture.events" || true)"
    dropped="$(sed -n 's/.*"dropped":\([0-9]*\).*/\1/p' <<<"$complete")"
    frames="$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' <<<"$complete")"
    printf "%-34s %10.2f %10s %16s\n" "$label" "$(cpu_of "$work/busy_$capture.time")" "${dropped:-?}" \
        "${frames:-?}/$((busy_seconds * 30))"
}
velqa_busy dxgi "velqa default (shared memory)"
velqa_busy gdi "velqa copy per frame (fallback)"
taskset -c 0,1 /usr/bin/time -f "%U %S" -o "$work/busy_ffmpeg.time" \
    ffmpeg -loglevel error -y -f x11grab -framerate 30 -video_size 1920x1080 -i "$DISPLAY+0,0" \
    -t "$busy_seconds" -c:v libx264 -threads 1 -preset veryfast -tune zerolatency -profile:v main -b:v 8M \
    -maxrate 8M -bufsize 8M -x264-params nal-hrd=cbr -g 60 -pix_fmt nv12 "$work/busy_ffmpeg.mp4"
busy_frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$work/busy_ffmpeg.mp4")
printf "%-34s %10.2f %10s %16s\n" "ffmpeg -f x11grab (same settings)" "$(cpu_of "$work/busy_ffmpeg.time")" \
    "$(( busy_seconds * 30 - ${busy_frames:-0} ))" "${busy_frames:-?}/$((busy_seconds * 30))"
kill "$busy" 2>/dev/null || true
wait "$busy" 2>/dev/null || true

# What a still screen and a fast scene cost beside what they show, and beside ffmpeg's default.
kill "$pattern" 2>/dev/null || true
wait "$pattern" 2>/dev/null || true
pattern=""
echo
"$here/size.sh" "$build" "${SIZE_SECONDS:-20}"
