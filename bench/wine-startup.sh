#!/usr/bin/env bash
# Start-up benchmark of KYRTessra.exe under Wine: the time from process start until its window is
# mapped on a virtual display (Xvfb), against its floor (the program's own form holding the finished
# letter, nothing gathered or composed) and an empty Qt dialog of the same title and size, both built
# with the same static Qt for Windows, started in turn in one Wine prefix.
#
#   bench/wine-startup.sh [-n ROUNDS] [-p PROGRAM.exe] [-b BUILD]
#
# ROUNDS: starts of each program (default 11), after one start of each that is not counted (it
# fills the caches). PROGRAM: the KYRTessra.exe to measure (default: the one built). BUILD: the
# Windows build folder (default build-winbench, configured here as build-windows.sh configures its
# own, with KYRTESSRA_WITH_BENCH on). The stopwatch is the native one of bench/startup.sh, built
# into build-bench.
#
# Needs Qt for Windows (scripts/build-qt-windows.sh), wine64, Xvfb and the packages
# scripts/install-deps.sh installs. Not a test: it prints medians and ratios and leaves judging them
# to the reader.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-winbench"
native="$root/build-bench"
title="KYRTessra"
timeout_seconds=120
rounds=11
program=""
while getopts "n:p:b:" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    p) program="$(realpath "$OPTARG")" ;;
    b) build="$(realpath -m "$OPTARG")" ;;
    *) sed -n '5,12p' "$self" >&2; exit 2 ;;
    esac
done

wine=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine=$candidate
        break
    fi
done
[ -n "$wine" ] || { echo "wine-startup.sh: no 64-bit Wine loader (install wine64)" >&2; exit 2; }
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
command -v Xvfb >/dev/null || { echo "wine-startup.sh: Xvfb is missing" >&2; exit 2; }

qt_prefix=$(bash "$root/scripts/build-qt-windows.sh" | tail -1)
[ -f "$qt_prefix/.complete" ] || { echo "wine-startup.sh: no Qt for Windows at '$qt_prefix'" >&2; exit 2; }
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
    -DKYRTESSRA_QT_PREFIX="$qt_prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    -DKYRTESSRA_WITH_TESTS=OFF -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-2}" \
    --target kyrtessra kyrtessra-report kyrtessra-letterfloor kyrtessra-emptydialog >/dev/null
[ -n "$program" ] || program="$build/source/dialog/KYRTessra.exe"
report="$build/source/report/kyrtessra-report.exe"
floor="$build/bench/kyrtessra-letterfloor.exe"
empty="$build/bench/kyrtessra-emptydialog.exe"

if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$native" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$native" --parallel "${JOBS:-2}" --target kyrtessra-stopwatch >/dev/null
stopwatch="$native/bench/kyrtessra-stopwatch"

work="$(mktemp -d)"
server=""
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w

# The programs from one folder of their own, beside no settings file.
mkdir "$work/programs"
cp "$program" "$work/programs/KYRTessra.exe"
cp "$report" "$work/programs/kyrtessra-report.exe"
cp "$floor" "$work/programs/letterfloor.exe"
cp "$empty" "$work/programs/emptydialog.exe"
cd "$work/programs"

echo "program:      $program"
echo "floor:        $floor"
echo "empty dialog: $empty"
echo "machine:      $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The server stays up between starts, as it does on a desktop where other programs run.
"$wineserver" -p
# The letter the floor shows: the one the program composes in this prefix.
"$wine" kyrtessra-report.exe --output letter.txt >/dev/null 2>&1 </dev/null
[ -s letter.txt ] || { echo "wine-startup.sh: kyrtessra-report.exe wrote no letter" >&2; exit 1; }
# One start of each that is not counted.
read -r _ width height _ <<<"$("$stopwatch" "$title" "$timeout_seconds" "$wine" KYRTessra.exe)"
"$stopwatch" "$title" "$timeout_seconds" "$wine" letterfloor.exe letter.txt >/dev/null
"$stopwatch" "$title" "$timeout_seconds" "$wine" emptydialog.exe "$title" "$width" "$height" >/dev/null

for f in program floor empty; do : >"$work/$f.times"; : >"$work/$f.cpu"; done
start() {
    case "$1" in
    program) "$stopwatch" "$title" "$timeout_seconds" "$wine" KYRTessra.exe ;;
    floor) "$stopwatch" "$title" "$timeout_seconds" "$wine" letterfloor.exe letter.txt ;;
    empty) "$stopwatch" "$title" "$timeout_seconds" "$wine" emptydialog.exe "$title" "$width" "$height" ;;
    esac
}
# Each round takes the next of the six orders, so that no program always comes after the same one.
orders=("program floor empty" "floor empty program" "empty program floor"
    "program empty floor" "empty floor program" "floor program empty")
for ((round = 1; round <= rounds; round++)); do
    for which in ${orders[$(((round - 1) % 6))]}; do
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
printf 'KYRTessra.exe %7.1f ms   floor %7.1f ms   empty dialog %7.1f ms   (%d rounds, window %sx%s)\n' \
    "$p" "$f" "$e" "$rounds" "$width" "$height"
printf 'ratio to the floor %.3f, to the empty dialog %.3f\n' "$(ratio "$p" "$f")" "$(ratio "$p" "$e")"
# Processor time of the Wine process itself (not the server's), which moves less with the load.
p="$(median "$work/program.cpu")"
f="$(median "$work/floor.cpu")"
e="$(median "$work/empty.cpu")"
printf 'processor time: KYRTessra.exe %.1f ms, floor %.1f ms, empty dialog %.1f ms; ratio to the floor %.3f\n' \
    "$p" "$f" "$e" "$(ratio "$p" "$f")"
printf 'KYRTessra.exe: %s\n' "$(tr '\n' ' ' <"$work/program.times")"
printf 'floor:         %s\n' "$(tr '\n' ' ' <"$work/floor.times")"
printf 'empty dialog:  %s\n' "$(tr '\n' ' ' <"$work/empty.times")"
echo "machine:      load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
