#!/usr/bin/env bash
# The test desktop: a private X server with two real RandR monitors, a window manager, a compositor,
# a tray host, a D-Bus session with the accessibility bus and a PulseAudio daemon with a null sink.
#   tools/test_desktop.sh start   starts it, prints shell exports for it (eval them)
#   tools/test_desktop.sh stop    stops exactly what start started
# State lives in $VELQA_DESKTOP_DIR (default: build/test-desktop). The display number is the first free
# one of $VELQA_DISPLAY_RANGE ("first last", default "71 140"), so that desktops started side by side
# with ranges of their own never race for one number.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
STATE=${VELQA_DESKTOP_DIR:-$ROOT/build/test-desktop}
PIDS="$STATE/pids"

log() { echo "test-desktop: $*" >&2; }

wait_for() {  # wait_for <tries of 50 ms> <command...>
    local tries=$1; shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

free_display() {
    local range
    read -r -a range <<< "${VELQA_DISPLAY_RANGE:-71 140}"
    for n in $(seq "${range[0]}" "${range[1]}"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
    done
    return 1
}

remember() { echo "$1 $2" >> "$PIDS"; }

# The desktop is ready for input once the window manager has given a new window the focus and an
# XTest key press reached it: the first press after the server starts can otherwise be lost.
input_ready() {
    local seen="$STATE/input-probe.log" probe id
    xev -name velqa-input-probe -geometry 120x80+40+40 -event keyboard > "$seen" 2>&1 &
    probe=$!
    local ok=1
    if wait_for 200 xdotool search --name '^velqa-input-probe$'; then
        id=$(xdotool search --name '^velqa-input-probe$' | head -n 1)
        if wait_for 200 sh -c "xdotool windowactivate --sync $id && [ \"\$(xdotool getwindowfocus)\" = $id ]"; then
            # One press per try until the probe reports one: a lost press is simply sent again.
            wait_for 200 sh -c "xdotool key Shift_L && grep -q KeyPress '$seen'" && ok=0
        fi
    fi
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    return $ok
}

start_xorg() {
    local n=$1
    cat > "$STATE/xorg.conf" <<CONF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 524288
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Modeline "3840x2160" 594.00 3840 4016 4104 4400 2160 2168 2178 2250 +hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080"
        Virtual 7680 4320
    EndSubSection
EndSection
CONF
    Xorg ":$n" -config "$STATE/xorg.conf" -configdir "$STATE" -noreset -nolisten tcp \
        -logfile "$STATE/xorg.log" -quiet >/dev/null 2>&1 &
    remember $! Xorg
    if ! wait_for 200 xdpyinfo -display ":$n"; then
        return 1
    fi
    # Two monitors side by side, each a real RandR output.
    local out0 out1
    out0=$(xrandr -display ":$n" | awk '/ connected/ {print $1; exit}')
    out0=${out0:-DUMMY0}
    out1=DUMMY1
    xrandr -display ":$n" --addmode "$out1" 1920x1080 >/dev/null 2>&1 || true
    xrandr -display ":$n" --output "$out0" --mode 1920x1080 --pos 0x0 --primary \
        --output "$out1" --mode 1920x1080 --pos 1920x0 >/dev/null 2>&1
}

start_xvfb() {
    local n=$1
    Xvfb ":$n" -screen 0 3840x1080x24 -nolisten tcp +extension RANDR >/dev/null 2>&1 &
    remember $! Xvfb
    wait_for 200 xdpyinfo -display ":$n"
}

cmd_start() {
    mkdir -p "$STATE"
    [ -s "$PIDS" ] && cmd_stop >/dev/null 2>&1 || true
    : > "$PIDS"
    local n
    n=$(free_display)
    local server=Xorg
    if ! start_xorg "$n"; then
        log "Xorg with the dummy driver did not start (see $STATE/xorg.log); falling back to Xvfb"
        server=Xvfb
        n=$(free_display)
        start_xvfb "$n" || { log "no X server could be started"; exit 1; }
    fi
    export DISPLAY=":$n"

    export XDG_RUNTIME_DIR="$STATE/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"

    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile | tr '\n' ' ')
    export DBUS_SESSION_BUS_ADDRESS=${bus%% *}
    remember "$(echo "$bus" | awk '{print $2}')" dbus-daemon

    local launcher=/usr/libexec/at-spi-bus-launcher
    if [ -x "$launcher" ]; then
        "$launcher" --launch-immediately >/dev/null 2>&1 &
        remember $! at-spi-bus-launcher
    fi

    # One desktop: openbox turns a wheel over the bare root into a desktop switch, which would
    # hide the tray host (and every window) from the tests after one that scrolls an empty region.
    local openbox_args=(--sm-disable)
    if [ -f /etc/xdg/openbox/rc.xml ]; then
        sed '/<desktops>/,/<\/desktops>/ s#<number>[0-9]*</number>#<number>1</number>#' \
            /etc/xdg/openbox/rc.xml > "$STATE/openbox-rc.xml"
        openbox_args+=(--config-file "$STATE/openbox-rc.xml")
    fi
    openbox "${openbox_args[@]}" >/dev/null 2>&1 &
    remember $! openbox
    xcompmgr >/dev/null 2>&1 &
    remember $! xcompmgr
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
    remember $! trayer

    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse-native"
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
        --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse-native auth-anonymous=1" \
        --load="module-null-sink sink_name=velqa_null" \
        --load="module-always-sink" >/dev/null 2>&1 &
    remember $! pulseaudio

    wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || log "openbox did not answer"
    wait_for 100 sh -c 'xprop -root | grep -q _NET_WM_CM_S0 || xdpyinfo | grep -q Composite' || true
    wait_for 100 sh -c "xprop -root -notype | grep -q . && xwininfo -root -tree | grep -qi trayer" || log "trayer did not answer"
    wait_for 100 pactl info || log "pulseaudio did not answer"
    input_ready || { log "no XTest key press reached a focused window"; exit 1; }

    cat > "$STATE/env" <<ENV
export DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
export PULSE_SERVER=$PULSE_SERVER
export VELQA_TEST_DESKTOP=$server
export QT_QPA_PLATFORM=xcb
ENV
    log "$server on $DISPLAY is up"
    cat "$STATE/env"
}

cmd_stop() {
    [ -f "$PIDS" ] || return 0
    # Stop in reverse order of start; only the processes this script started.
    tac "$PIDS" | while read -r pid name; do
        [ -n "$pid" ] || continue
        if [ -r "/proc/$pid/comm" ] && grep -q "${name:0:15}" "/proc/$pid/comm" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    # Up to 5 s for them to end on their own: an X server killed before it has removed its lock
    # file and socket leaves its display number taken for every later start on this machine.
    local waited
    for ((waited = 0; waited < 50; waited++)); do
        local left=
        while read -r pid name; do
            [ -n "$pid" ] && [ -r "/proc/$pid/comm" ] && grep -q "${name:0:15}" "/proc/$pid/comm" 2>/dev/null && left=1
        done < "$PIDS"
        [ -n "$left" ] || break
        sleep 0.1
    done
    tac "$PIDS" | while read -r pid name; do
        [ -r "/proc/$pid/comm" ] && grep -q "${name:0:15}" "/proc/$pid/comm" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
    done
    rm -f "$PIDS"
}

case "${1:-}" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
