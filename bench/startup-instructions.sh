#!/usr/bin/env bash
# Start-up in instructions: how many the program, its floor (the program's own form holding the
# finished letter) and an empty dialog execute until their window is mapped, counted by Callgrind
# on a virtual display. Unlike the times of bench/startup.sh the counts repeat from run to run on a
# busy machine, so they show what a change to one path saves. The program's child processes (the
# display check's probe) are not counted.
#
#   bench/startup-instructions.sh [-b BUILD] [-t TOP] [PROGRAM ...]
#
# BUILD: the build folder (default build-bench, configured and built as bench/startup.sh does).
# PROGRAM: dialogs to count beside the floor and the empty dialog (default: the one built). TOP: the
# functions with the most instructions (inclusive) to list for each program (default 0). Needs
# valgrind and Xvfb. Not a test.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
title="KYRTessra"
top=0
while getopts "b:t:" option; do
    case "$option" in
    b) build="$(realpath "$OPTARG")" ;;
    t) top="$OPTARG" ;;
    *) sed -n '8,13p' "$self" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
for tool in valgrind callgrind_annotate Xvfb; do
    command -v "$tool" >/dev/null || { echo "startup-instructions.sh: $tool is missing" >&2; exit 2; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target kyrtessra kyrtessra-report kyrtessra-letterfloor kyrtessra-emptydialog kyrtessra-stopwatch >/dev/null
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
[ ${#programs[@]} -gt 0 ] || programs=("$build/source/dialog/kyrtessra")
stopwatch="$build/bench/kyrtessra-stopwatch"

work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
cd "$work"
"$build/source/report/kyrtessra-report" --output "$work/letter.txt" >/dev/null

# count LABEL COMMAND...: the instructions until the window is mapped; the stopwatch ends the
# program then, and Callgrind writes its counts as the program ends.
count() {
    local label=$1 out="$work/callgrind.$1"
    shift
    "$stopwatch" "$title" 300 /usr/bin/valgrind --tool=callgrind --callgrind-out-file="$out" "$@" \
        >/dev/null 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; return 1; }
    local total
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
    printf '%-14s %12s instructions   %s\n' "$label" "$(printf "%'d" "$total" 2>/dev/null || echo "$total")" "$*"
    if [ "$top" -gt 0 ]; then
        callgrind_annotate --inclusive=yes "$out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -n "$top" |
            sed 's/^/      /' | cut -c1-160
    fi
}
for program in "${programs[@]}"; do count program "$program"; done
count floor "$build/bench/kyrtessra-letterfloor" "$work/letter.txt"
count "empty dialog" "$build/bench/kyrtessra-emptydialog" "$title" 617 525
