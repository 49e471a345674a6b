#!/usr/bin/env bash
# Products benchmark: time and peak memory of reading products files, next to `xmllint --noout` on
# the same files, three ways: the reader alone, `kyrtessra-report` (the letter) and
# `kyrtessra-report --json`; and the time until the dialog's window is mapped. The files, written
# from a seed where they are random: 100,000 short products, a realistic 16 MiB file, one product
# with 64,000 attributes, one with 7,700 short attribute names, one with 7,700 attributes whose names
# share 2,100 characters, 4,194,302 empty elements <p/> and 524,286 products of 32 bytes (the last
# three fill the 16 MiB bound).
#
#   bench/products.sh [-n ROUNDS] [-s SEED] [-p READER] [-b BUILD] [-D]
#
# ROUNDS: runs of each case (default 3; the median is shown). SEED: the realistic file's seed
# (default 1). READER: a kyrtessra-productsbench to measure (default: the one built), for instance
# one built against an older reader. BUILD: the build folder (default build-bench, configured and
# built here as Release with KYRTESSRA_WITH_BENCH on). -D: leave out the dialog.
#
# Installs what it lacks when run as root (xmllint from libxml2-utils, GNU time, Xvfb). Not a test:
# it prints the numbers and leaves judging them to the reader. Processor time moves less with the
# machine's load than the time on the clock, so both are shown. "added" is the peak resident memory
# (ru_maxrss) less that of the same run without a products file (for the reader: after the read less
# before it); xmllint's is its whole peak. The goals: the reader, the letter and the JSON within 3
# times xmllint's processor time, memory added within 10 times the file; the dialog's window within
# 2 s of its time without products.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
rounds=3
seed=1
reader=""
dialog=1
while getopts "n:s:p:b:D" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    s) seed="$OPTARG" ;;
    p) reader="$(realpath "$OPTARG")" ;;
    b) build="$(realpath "$OPTARG")" ;;
    D) dialog=0 ;;
    *) sed -n '10,15p' "$self" >&2; exit 2 ;;
    esac
done

missing=()
command -v xmllint >/dev/null || missing+=(libxml2-utils)
[ -x /usr/bin/time ] || missing+=(time)
[ $dialog -eq 0 ] || command -v Xvfb >/dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "products.sh: missing ${missing[*]}; run as root to install them, or install them" >&2
        exit 2
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
targets=(kyrtessra-productsbench kyrtessra-report)
[ $dialog -eq 0 ] || targets+=(kyrtessra kyrtessra-stopwatch)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
[ -n "$reader" ] || reader="$build/bench/kyrtessra-productsbench"
report="$build/source/report/kyrtessra-report"
program="$build/source/dialog/kyrtessra"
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

names=(products-100000 realistic-16MiB attributes-64000 short-names-7700 long-names-7700 empty-4194302
    repeated-524286)
"$reader" numbered 100000 "$work/products-100000.xml"
"$reader" realistic "$seed" $((16 * 1024 * 1024)) "$work/realistic-16MiB.xml"
"$reader" attributes 64000 "$work/attributes-64000.xml"
"$reader" attributes 7700 "$work/short-names-7700.xml"
"$reader" longnames 7700 2100 "$work/long-names-7700.xml"
"$reader" empty 4194302 "$work/empty-4194302.xml"
"$reader" repeated 524286 "$work/repeated-524286.xml"
# Each file as the programs look for it: a data folder of its own, named in XDG_DATA_DIRS.
mkdir -p "$work/none"
for name in "${names[@]}"; do
    mkdir -p "$work/data-$name/Varnel Shared"
    ln -s "$work/$name.xml" "$work/data-$name/Varnel Shared/VarnelProducts.xml"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# column FILE N: the median of a column of "seconds user system peak" lines; cpu FILE: of user + system.
column() { awk -v c="$2" '{ print $c }' "$1" | median; }
cpu() { awk '{ print $2 + $3 }' "$1" | median; }
# measure OUT DATA COMMAND...: one run of the command with XDG_DATA_DIRS=DATA, appended to OUT.
measure() {
    local out=$1 data=$2
    shift 2
    XDG_DATA_DIRS="$data" /usr/bin/time -a -o "$out" -f '%e %U %S %M' "$@" >/dev/null 2>&1 || true
}

echo "reader:   $reader"
echo "report:   $report"
echo "xmllint:  $(xmllint --version 2>&1 | head -n 1)"
echo "machine:  $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The companion without a products file, for the memory the file adds.
: >"$work/base-letter.out"
: >"$work/base-json.out"
for ((round = 1; round <= rounds; round++)); do
    measure "$work/base-letter.out" "$work/none" "$report"
    measure "$work/base-json.out" "$work/none" "$report" --json
done
base_letter="$(column "$work/base-letter.out" 4)"
base_json="$(column "$work/base-json.out" 4)"
echo "companion without products: peak $base_letter KiB, with --json $base_json KiB"
echo

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
printf '%-18s %9s  %-8s %8s %8s %10s %10s %9s %9s  %s\n' file bytes who seconds cpu "added KiB" "peak KiB" \
    "cpu/xml" "added/file" result
for name in "${names[@]}"; do
    file="$work/$name.xml"
    data="$work/data-$name"
    bytes="$(stat -c %s "$file")"
    for f in reader letter json xmllint; do : >"$work/$f.out"; done
    for ((round = 1; round <= rounds; round++)); do
        "$reader" read "$file" >>"$work/reader.out"
        measure "$work/letter.out" "$data" "$report"
        measure "$work/json.out" "$data" "$report" --json
        /usr/bin/time -a -o "$work/xmllint.out" -f '%e %U %S %M' xmllint --noout "$file" >/dev/null 2>&1 || true
    done
    xml_cpu="$(cpu "$work/xmllint.out")"
    kib=$((bytes / 1024))
    added="$(column "$work/reader.out" 3)"
    printf '%-18s %9s  %-8s %8s %8s %10s %10s %9s %9s  %s\n' "$name" "$bytes" reader \
        "$(column "$work/reader.out" 1)" "$(column "$work/reader.out" 2)" "$added" \
        "$(column "$work/reader.out" 4)" "$(ratio "$(column "$work/reader.out" 2)" "$xml_cpu")" \
        "$(ratio "$added" "$kib")" "$(head -n 1 "$work/reader.out" | cut -d' ' -f5-)"
    for who in letter json; do
        base=$base_letter
        [ $who = json ] && base=$base_json
        peak="$(column "$work/$who.out" 4)"
        added=$((peak - base))
        printf '%-18s %9s  %-8s %8s %8s %10s %10s %9s %9s\n' "" "" "$who" "$(column "$work/$who.out" 1)" \
            "$(cpu "$work/$who.out")" "$added" "$peak" "$(ratio "$(cpu "$work/$who.out")" "$xml_cpu")" \
            "$(ratio "$added" "$kib")"
    done
    printf '%-18s %9s  %-8s %8s %8s %10s %10s\n' "" "" xmllint "$(column "$work/xmllint.out" 1)" "$xml_cpu" "" \
        "$(column "$work/xmllint.out" 4)"
done

[ $dialog -eq 1 ] || exit 0

# The dialog on a virtual display: the time until its window is mapped, without products and with
# each file.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
window() {
    local out=$1 data=$2
    : >"$out"
    for ((round = 1; round <= rounds; round++)); do
        XDG_DATA_DIRS="$data" "$stopwatch" KYRTessra 120 "$program" >>"$out"
    done
}
echo
echo "dialog:   time until the window is mapped, on the clock and in processor time (goal: at most 2000 ms more"
echo "          than without products); a long letter's rest goes in after that"
window "$work/dialog-none.out" "$work/none"
none_ms="$(column "$work/dialog-none.out" 1)"
printf '%-18s window after %8s ms (processor %s ms)\n' "no products" "$none_ms" "$(column "$work/dialog-none.out" 4)"
for name in "${names[@]}"; do
    window "$work/dialog.out" "$work/data-$name"
    ms="$(column "$work/dialog.out" 1)"
    printf '%-18s window after %8s ms (processor %s ms), %s ms more\n' "$name" "$ms" \
        "$(column "$work/dialog.out" 4)" "$(awk -v a="$ms" -v b="$none_ms" 'BEGIN { print a - b }')"
done
echo "machine:  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
