#!/usr/bin/env bash
# Start-up benchmark: the time from process start until the program's window is mapped, against its
# floor (the program's own form holding the finished letter, with nothing gathered or composed) and
# an empty Qt dialog of the same title and size, started in turn in one run. Runs twice: with the
# machine's own name service, and with a name server that never answers.
#
#   bench/startup.sh [-n ROUNDS] [-p PROGRAM] [-b BUILD] [-c]
#
# ROUNDS: starts of each program per run (default 11). PROGRAM: the executable to measure (default:
# the one built), for instance an older build to compare with. BUILD: the build folder (default
# build-bench, configured and built here as Release with KYRTESSRA_WITH_BENCH on). -c: cold starts,
# the page cache dropped before each one (the libraries, fonts and plugins read from the disk again).
#
# Needs root (a mount namespace of its own and a UDP port below 1024), Xvfb, python3 and the
# packages scripts/install-deps.sh installs. Not a test: it prints times and leaves judging them to
# the reader. Nothing leaves the machine: the dead name server is a sink on 127.0.0.2.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
title="KYRTessra"
timeout_seconds=60

# --- Inside the mount namespace of the dead-name-server run ---------------------------------------

if [ "${1:-}" = "--dead-name-server-inside" ]; then
    shift
    work="$1"
    shift
    # The host name is in no hosts file and the only name server never answers.
    mount --bind "$work/resolv.conf" /etc/resolv.conf
    mount --bind "$work/hosts" /etc/hosts
    mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
    # Shows that the setup holds: a lookup of the host name does not come back.
    if timeout 2 getent hosts "$(hostname)" >/dev/null; then
        echo "startup.sh: the host name still resolves; the dead name server is not in effect" >&2
        exit 1
    fi
    exec "$@"
fi

# --- One series: the program and the empty dialog, alternately ------------------------------------

if [ "${1:-}" = "--series" ]; then
    label="$2" rounds="$3" program="$4" stopwatch="$5" floor="$6" empty="$7" work="$8"
    for f in program floor empty; do : >"$work/$f.times"; : >"$work/$f.cpu"; done
    # The letter the floor shows: the one the program composes here, from the same build.
    "$report" --output "$work/letter.txt" >/dev/null 2>&1 || "$report" >"$work/letter.txt"
    # A cold start finds nothing in the page cache.
    drop() { if [ "${cold:-0}" = 1 ]; then sync; echo 3 >/proc/sys/vm/drop_caches; fi; }
    # One start of the program first, not counted: the empty dialog takes the size of its window.
    read -r _ width height _ <<<"$("$stopwatch" "$title" "$timeout_seconds" "$program")"
    start() {
        case "$1" in
        program) "$stopwatch" "$title" "$timeout_seconds" "$program" ;;
        floor) "$stopwatch" "$title" "$timeout_seconds" "$floor" "$work/letter.txt" ;;
        empty) "$stopwatch" "$title" "$timeout_seconds" "$empty" "$title" "$width" "$height" ;;
        esac
    }
    # Each round takes the next of the six orders: a start runs faster after one of the same
    # libraries than after the empty dialog (OpenGL's), and no program may always come after it.
    orders=("program floor empty" "floor empty program" "empty program floor"
        "program empty floor" "empty floor program" "floor program empty")
    for ((round = 1; round <= rounds; round++)); do
        for which in ${orders[$(((round - 1) % 6))]}; do
            drop
            read -r ms _ _ cpu <<<"$(start "$which")"
            echo "$ms" >>"$work/$which.times"
            echo "$cpu" >>"$work/$which.cpu"
        done
    done
    median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    ratio() { awk -v p="$1" -v e="$2" 'BEGIN { print p / e }'; }
    p="$(median "$work/program.times")"
    f="$(median "$work/floor.times")"
    e="$(median "$work/empty.times")"
    printf '%-20s program %7.1f ms   floor %7.1f ms   empty dialog %7.1f ms   (%d rounds, window %sx%s)\n' \
        "$label" "$p" "$f" "$e" "$rounds" "$width" "$height"
    printf '%-20s ratio to the floor %.3f, to the empty dialog %.3f\n' "" "$(ratio "$p" "$f")" "$(ratio "$p" "$e")"
    # Processor time moves less with the machine's load than the time on the clock.
    p="$(median "$work/program.cpu")"
    f="$(median "$work/floor.cpu")"
    e="$(median "$work/empty.cpu")"
    printf '%-20s processor time: program %.1f ms, floor %.1f ms, empty dialog %.1f ms; ratio to the floor %.3f\n' \
        "" "$p" "$f" "$e" "$(ratio "$p" "$f")"
    printf '%-20s program:      %s\n' "" "$(tr '\n' ' ' <"$work/program.times")"
    printf '%-20s floor:        %s\n' "" "$(tr '\n' ' ' <"$work/floor.times")"
    printf '%-20s empty dialog: %s\n' "" "$(tr '\n' ' ' <"$work/empty.times")"
    exit 0
fi

# --- Set-up and the two runs -------------------------------------------------------------------

rounds=11
program=""
export cold=0
while getopts "n:p:b:c" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    p) program="$(realpath "$OPTARG")" ;;
    b) build="$(realpath "$OPTARG")" ;;
    c) cold=1 ;;
    *) sed -n '7,12p' "$self" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" -ne 0 ]; then
    echo "startup.sh: needs root for its mount namespace and the name server sink on port 53" >&2
    exit 2
fi
for tool in Xvfb python3 unshare mount getent; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target kyrtessra kyrtessra-report kyrtessra-letterfloor kyrtessra-emptydialog kyrtessra-stopwatch >/dev/null
[ -n "$program" ] || program="$build/source/dialog/kyrtessra"
stopwatch="$build/bench/kyrtessra-stopwatch"
floor="$build/bench/kyrtessra-letterfloor"
empty="$build/bench/kyrtessra-emptydialog"
export report="$build/source/report/kyrtessra-report"

work="$(mktemp -d)"
server=""
sink=""
cleanup() {
    for pid in $sink $server; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
# The program reads its settings beside itself; the working folder is an empty one.
cd "$work"

echo "program:  $program"
echo "machine:  $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

"$self" --series "normal" "$rounds" "$program" "$stopwatch" "$floor" "$empty" "$work"

# A UDP sink on 127.0.0.2:53 that reads every query and answers none.
cat >"$work/resolv.conf" <<'EOF'
nameserver 127.0.0.2
EOF
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$work/hosts"
printf 'hosts: files dns\n' >"$work/nsswitch.conf"
python3 -c '
import signal, socket, sys
sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.bind(("127.0.0.2", 53))
open(sys.argv[1], "w").write("ready\n")
count = 0
def report(*_):
    print("name server sink: %d queries received, none answered" % count, file=sys.stderr)
    sys.exit(0)
signal.signal(signal.SIGTERM, report)
while True:
    sink.recv(4096)
    count += 1
' "$work/sink.ready" &
sink=$!
until [ -s "$work/sink.ready" ]; do
    kill -0 "$sink" 2>/dev/null || { echo "startup.sh: the name server sink did not start" >&2; exit 1; }
    sleep 0.1
done

unshare -m -- "$self" --dead-name-server-inside "$work" \
    "$self" --series "dead name server" "$rounds" "$program" "$stopwatch" "$floor" "$empty" "$work"

echo "machine:  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
