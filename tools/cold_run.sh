#!/usr/bin/env bash
# Measures what a cold test run costs, as CI pays it on a small machine: a fresh clone of one
# commit, empty compiler, sources-alone and npm caches, the run held to a few processors while
# busy loops keep the others loaded, and then one table of its phases (time, processor time) and
# its longest tests, so that a change can see what it added to the run.
#   tools/cold_run.sh [--rev REV] [--cores 0,1] [--busy N] [--keep] [--table LOG]
#     --rev REV     the commit to clone (default HEAD of this checkout)
#     --cores LIST  the processors the run may use (taskset's list; default 0,1)
#     --busy N      busy loops on the other processors (default: one on each of them)
#     --keep        keep the clone and its caches (printed at the end)
#     --table LOG   print the table of a run's log that was kept, and run nothing
# The run itself is `CI=true bash .ci/run` in the clone, as CI starts it; Debian packages that are
# missing are installed as always (they are no cache of the run's own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=HEAD cores=0,1 busy="" keep=false table_of=""
while [ $# -gt 0 ]; do
    case $1 in
    --rev) rev=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    --keep) keep=true; shift ;;
    --table) table_of=$2; shift 2 ;;
    *) echo "usage: tools/cold_run.sh [--rev REV] [--cores 0,1] [--busy N] [--keep] [--table LOG]" >&2; exit 2 ;;
    esac
done

# The table: the phases test.sh names with their processor time and time, the share of the check
# of sources alone in the test phase, ctest's own time, and the ten longest tests.
print_table() {
    local log=$1 total_wall=${2:-} total_cpu=${3:-}
    python3 - "$log" "$total_wall" "$total_cpu" <<'EOF'
import re
import sys

log, total_wall, total_cpu = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(log, encoding="utf-8", errors="replace").read()
print(f"{'phase':58} {'time s':>8} {'CPU s':>8}")
# (A log of a tree before the phases told their time has processor time alone.)
for name, cpu, wall in re.findall(r"^velqa: (.+) took (\d+) s of processor time(?: in (\d+) s)?$", text, re.M):
    print(f"{name:58} {wall or '?':>8} {cpu:>8}")
alone = re.search(r"^sources alone: .*, (\d+) s of processor time$", text, re.M)
if alone:
    print(f"{'  of the tests phase: the check of sources alone':58} {'':>8} {alone.group(1):>8}")
ctest = re.search(r"^Total Test time \(real\) = +([\d.]+) sec$", text, re.M)
if ctest:
    print(f"{'  of the tests phase: ctest':58} {float(ctest.group(1)):>8.0f} {'':>8}")
if total_wall:
    print(f"{'the whole run':58} {total_wall:>8} {total_cpu:>8}")
times = [(float(t), n) for n, t in re.findall(r"Test +#\d+: (\S+) \.+[^\n]*? ([\d.]+) sec", text)]
print("\nlongest tests (s):")
for seconds, name in sorted(times, reverse=True)[:10]:
    print(f"  {seconds:8.1f}  {name}")
EOF
}

if [ -n "$table_of" ]; then
    print_table "$table_of"
    exit 0
fi

work=$(mktemp -d /tmp/velqa-cold.XXXXXX)
loops=()
cleanup() {
    for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
    if ! $keep; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT

commit=$(git -C "$root" rev-parse "$rev")
git clone --quiet --no-hardlinks "$root" "$work/main"
git -C "$work/main" checkout --quiet "$commit"
# A copy of shared/ stands beside the clone, as CI lays it.
[ -d "$root/../shared" ] && cp -r "$root/../shared" "$work/shared"

# Every processor outside the run's own gets a busy loop, unless told how many.
others=$(python3 -c "
import os, sys
mine = set()
for part in sys.argv[1].split(','):
    a, _, b = part.partition('-')
    mine.update(range(int(a), int(b or a) + 1))
print(' '.join(str(c) for c in sorted(os.sched_getaffinity(0)) if c not in mine))" "$cores")
count=0
for cpu in $others; do
    [ -n "$busy" ] && [ "$count" -ge "$busy" ] && break
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    loops+=($!)
    count=$((count + 1))
done

log="$work/run.log"
echo "velqa: cold run of $(git -C "$root" rev-parse --short "$commit") on processors $cores, $count busy loops beside it; log: $log" >&2
began=$SECONDS
status=0
# The caches a warm machine would have are all empty: the compiler's, the check of sources alone's
# stamps and npm's; the third-party folder is the clone's own .cache, empty as in any fresh clone.
(
    cd "$work/main"
    export CI=true CCACHE_DIR="$work/ccache" VELQA_ALONE_CACHE="$work/sources-alone" npm_config_cache="$work/npm"
    taskset -c "$cores" bash .ci/run > "$log" 2>&1 < /dev/null || exit $?
) && status=0 || status=$?
wall=$((SECONDS - began))
# The processor time of everything the run waited for (its children's, as times reports it).
# (times itself, not in a command substitution, whose subshell has no children of its own.)
times > "$work/times"
cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$work/times")

echo
print_table "$log" "$wall" "$cpu"
echo
tail -n 4 "$log" | sed 's/^/  /'
echo "velqa: the run ended with $status after $((wall / 60)):$(printf %02d $((wall % 60))) and $((cpu / 60)) processor-minutes" >&2
$keep && echo "velqa: kept $work" >&2
exit $status
