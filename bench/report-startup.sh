#!/usr/bin/env bash
# Start-up benchmark of the companion: the time from process start until kyrtessra-report has
# printed the letter and ended, against an empty QCoreApplication, started alternately in one run.
#
#   bench/report-startup.sh [-n ROUNDS] [-b BUILD] [PROGRAM ...]
#
# ROUNDS: starts of each program (default 15). PROGRAM: the companions to measure (default: the one
# built), for instance an older build beside the current one: all of them take turns with the empty
# program in every round, so they see the same load. BUILD: the build folder (default build-bench,
# configured and built here as Release with KYRTESSRA_WITH_BENCH on).
#
# Not a test: it prints medians and ratios and leaves judging them to the reader. Each program runs
# in an empty working folder beside no settings file, its output going to /dev/null.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
rounds=15
while getopts "n:b:" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    b) build="$(realpath "$OPTARG")" ;;
    *) sed -n '5,10p' "$self" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
command -v python3 >/dev/null || { echo "report-startup.sh: python3 is missing" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kyrtessra-report kyrtessra-emptycore >/dev/null
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
[ ${#programs[@]} -gt 0 ] || programs=("$build/source/report/kyrtessra-report")
empty="$build/bench/kyrtessra-emptycore"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "machine:  $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$rounds" "$empty" "${programs[@]}" <<'PYTHON'
import os, statistics, subprocess, sys, time

rounds = int(sys.argv[1])
empty = sys.argv[2]
programs = sys.argv[3:]

def run(program):
    """Wall-clock and processor milliseconds of one start, output discarded."""
    before = os.times()
    start = time.perf_counter()
    subprocess.run([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = (time.perf_counter() - start) * 1000
    after = os.times()
    cpu = ((after.children_user - before.children_user) + (after.children_system - before.children_system)) * 1000
    return wall, cpu

# One start of each, unmeasured, so every library is in the page cache.
for program in [empty] + programs:
    run(program)
times = {program: [] for program in [empty] + programs}
for _ in range(rounds):
    for program in programs + [empty]:
        times[program].append(run(program))

def medians(program):
    return (statistics.median(t[0] for t in times[program]), statistics.median(t[1] for t in times[program]))

e_wall, e_cpu = medians(empty)
print("empty QCoreApplication  %7.1f ms   (processor time %.1f ms)" % (e_wall, e_cpu))
for program in programs:
    wall, cpu = medians(program)
    print("%s\n    %7.1f ms, ratio %.2f   (processor time %.1f ms, ratio %.2f)"
          % (program, wall, wall / e_wall, cpu, cpu / e_cpu if e_cpu else float("nan")))
print("medians of %d rounds" % rounds)
PYTHON
echo "machine:  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
