# The test desktop a benchmark runs on; sourced by bench/*/run.sh from the source root:
#   source bench/support/desktop.sh; bench_desktop [mode]
# Modes:
#   (none)  the desktop this shell already has ($DISPLAY set), else one started here
#   sound   the same, for a benchmark that needs only the desktop's sound server ($PULSE_SERVER)
#   new     always one started here, in $VELQA_DESKTOP_DIR when set
#   own     always one started here in a fresh folder: for a benchmark that resizes the screen,
#           which must neither reuse nor stop a desktop other benchmarks run on
# A desktop started here is stopped when the script exits; a script that sets its own EXIT trap
# calls bench_desktop_cleanup in it.
bench_desktop_started=
bench_desktop_folder=

bench_desktop_cleanup() {
    if [ -n "$bench_desktop_started" ]; then
        tools/test_desktop.sh stop >/dev/null 2>&1 || true
        bench_desktop_started=
    fi
    if [ -n "$bench_desktop_folder" ]; then
        rm -rf "$bench_desktop_folder"
        bench_desktop_folder=
    fi
}

bench_desktop() {
    local mode=${1:-}
    case "$mode" in
    "") [ -z "${DISPLAY:-}" ] || return 0 ;;
    sound) [ -z "${PULSE_SERVER:-}" ] || return 0 ;;
    new) ;;
    own)
        bench_desktop_folder=$(mktemp -d)
        export VELQA_DESKTOP_DIR="$bench_desktop_folder/desk"
        ;;
    *)
        echo "bench_desktop: unknown mode $mode" >&2
        return 2
        ;;
    esac
    export VELQA_DESKTOP_DIR="${VELQA_DESKTOP_DIR:-${XDG_RUNTIME_DIR:-$HOME/.cache}/velqa-bench-desktop}"
    bench_desktop_started=1
    trap bench_desktop_cleanup EXIT
    eval "$(tools/test_desktop.sh start)"
}
