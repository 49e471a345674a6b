#!/usr/bin/env bash
# --compare benchmark: time and peak memory of `kyrtessra-report --compare LETTER`, as text and with
# --json, next to reading the same letter once (`wc -l`), in five cases:
#   other-20000      a letter of 20,000 products read on a machine where each is at another version
#   same-200000      a 200,000-product machine reading its own unchanged letter
#   lines-1500000    a 15 MB letter of 1.5 million product lines on a machine with 200 products
#   lines-8M    a 16 MiB letter whose product section is about 8.4 million one-character lines, same
#                    machine (2 bytes of the letter per line)
#   realistic        a letter of a realistic products file of bench/products.sh (15 MiB, written
#                    from seed 1), read where every product is at another version
#
#   bench/compare.sh [-n ROUNDS] [-p REPORT] [-b BUILD] [-c CASE]...
#
# ROUNDS: runs of each case (default 3; the median is shown). REPORT: a kyrtessra-report to measure
# (default: the one built), for instance one built from an older tree. BUILD: the build folder
# (default build-bench, configured and built here as Release with KYRTESSRA_WITH_BENCH on). CASE:
# only the cases named (default all).
#
# The machine is the one the benchmark runs on (its codes and host name); its products come from
# files written here and found through XDG_DATA_DIRS, and each letter is written by the program
# itself from another products file, then grown where a case needs more lines than a products file
# would give. Not a test: it prints the numbers and leaves judging them to the reader. "added" is
# the peak resident memory (ru_maxrss) less that of `kyrtessra-report --json` on the same machine
# (its own facts, without a letter), "x letter" that against the letter's size. Goals: time linear
# in the letter and the machine's products, memory added within 10 times a realistic letter and
# within 20 times any letter inside the 16 MiB bound.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
rounds=3
report=""
cases=()
while getopts "n:p:b:c:" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    p) report="$(realpath "$OPTARG")" ;;
    b) build="$(realpath "$OPTARG")" ;;
    c) cases+=("$OPTARG") ;;
    *) sed -n '11,16p' "$self" >&2; exit 2 ;;
    esac
done
[ ${#cases[@]} -gt 0 ] || cases=(other-20000 same-200000 lines-1500000 lines-8M realistic)

if [ ! -x /usr/bin/time ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "compare.sh: GNU time is missing; run as root to install it, or install the package time" >&2
        exit 2
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends time >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kyrtessra-report kyrtessra-productsbench >/dev/null
[ -n "$report" ] || report="$build/source/report/kyrtessra-report"
generator="$build/bench/kyrtessra-productsbench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# products NAME COUNT VERSION: a products file of COUNT products "Product N" at VERSION, in a data
# folder of its own.
products() {
    mkdir -p "$work/$1/Varnel Shared"
    awk -v n="$2" -v v="$3" 'BEGIN {
        printf "<r>"
        for (i = 1; i <= n; i++) printf "<p displayName=\"Product %06d\" version=\"%s\"/>", i, v
        print "</r>"
    }' >"$work/$1/Varnel Shared/VarnelProducts.xml"
}
# letter DATA FILE: the letter the program writes with the products of DATA.
letter() { XDG_DATA_DIRS="$work/$1" "$report" >"$2"; }
# grown FROM TO LINES...: the letter FROM with the product lines from standard input in place of its
# own.
grown() {
    awk -v lines="$3" '
        /^Varnel Applications installed on this machine:$/ { print; while ((getline l < lines) > 0) print l; skip = 1; next }
        skip && /^$/ { skip = 0 }
        !skip { print }' "$1" >"$2"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$2" '{ print $c }' "$1" | median; }
cpu() { awk '{ print $2 + $3 }' "$1" | median; }
# measure OUT DATA COMMAND...: one run with XDG_DATA_DIRS=DATA, "seconds user system peak-KiB exit"
# appended to OUT.
measure() {
    local out=$1 data=$2 status=0
    shift 2
    XDG_DATA_DIRS="$work/$data" /usr/bin/time -o "$work/time.out" -f '%e %U %S %M' "$@" >/dev/null \
        2>"$work/stderr.out" || status=$?
    echo "$(cat "$work/time.out" | tail -n 1) $status" >>"$out"
    [ $status -le 3 ] || { echo "  exit $status: $(head -c 300 "$work/stderr.out")" >&2; }
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }

echo "report:   $report"
echo "machine:  $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %9s %8s  %-7s %8s %8s %10s %10s %8s %5s\n' case bytes lines who seconds cpu "added KiB" \
    "peak KiB" "x letter" exit

run_case() {
    local name=$1 data=$2 file=$3
    local bytes lines base kib
    bytes="$(stat -c %s "$file")"
    lines="$(wc -l <"$file")"
    kib=$((bytes / 1024))
    for f in wc base text json; do : >"$work/$f.out"; done
    for ((round = 1; round <= rounds; round++)); do
        measure "$work/wc.out" "$data" wc -l "$file"
        measure "$work/base.out" "$data" "$report" --json
        measure "$work/text.out" "$data" "$report" --compare "$file"
        measure "$work/json.out" "$data" "$report" --compare "$file" --json
    done
    base="$(column "$work/base.out" 4)"
    printf '%-16s %9s %8s  %-7s %8s %8s %10s %10s %8s %5s\n' "$name" "$bytes" "$lines" "wc -l" \
        "$(column "$work/wc.out" 1)" "$(cpu "$work/wc.out")" "" "$(column "$work/wc.out" 4)" "" ""
    printf '%-16s %9s %8s  %-7s %8s %8s %10s %10s %8s %5s\n' "" "" "" "facts" "$(column "$work/base.out" 1)" \
        "$(cpu "$work/base.out")" "" "$base" "" "$(column "$work/base.out" 5)"
    for who in text json; do
        local peak added
        peak="$(column "$work/$who.out" 4)"
        added=$((peak - base))
        printf '%-16s %9s %8s  %-7s %8s %8s %10s %10s %8s %5s\n' "" "" "" "$who" "$(column "$work/$who.out" 1)" \
            "$(cpu "$work/$who.out")" "$added" "$peak" "$(ratio "$added" "$kib")" "$(column "$work/$who.out" 5)"
    done
}

for name in "${cases[@]}"; do
    case "$name" in
    other-20000)
        products a20000 20000 1.0
        products b20000 20000 2.0
        letter a20000 "$work/letter.txt"
        run_case "$name" b20000 "$work/letter.txt"
        ;;
    same-200000)
        products a200000 200000 1.0
        letter a200000 "$work/letter.txt"
        run_case "$name" a200000 "$work/letter.txt"
        ;;
    lines-1500000 | lines-8M)
        products a200 200 1.0
        letter a200 "$work/small.txt"
        if [ "$name" = lines-1500000 ]; then
            # 10 bytes a line: 15 MB.
            awk 'BEGIN { for (i = 1; i <= 1500000; i++) printf "%07d 1\n", i }' >"$work/lines.txt"
        else
            # One character and a line feed a line, up to the bound with the rest of the letter.
            awk -v n=$(((16 * 1024 * 1024 - $(stat -c %s "$work/small.txt") - 2) / 2)) \
                'BEGIN { for (i = 0; i < n; i++) print "a" }' >"$work/lines.txt"
        fi
        grown "$work/small.txt" "$work/letter.txt" "$work/lines.txt"
        rm -f "$work/lines.txt"
        run_case "$name" a200 "$work/letter.txt"
        ;;
    realistic)
        mkdir -p "$work/real/Varnel Shared" "$work/real2/Varnel Shared"
        # 15 MiB, so that the other versions still fit the 16 MiB bound.
        "$generator" realistic 1 $((15 * 1024 * 1024)) "$work/real/Varnel Shared/VarnelProducts.xml"
        # The same products, each at another version.
        sed 's/version="/version="9./g' "$work/real/Varnel Shared/VarnelProducts.xml" \
            >"$work/real2/Varnel Shared/VarnelProducts.xml"
        letter real "$work/letter.txt"
        run_case "$name" real2 "$work/letter.txt"
        ;;
    *)
        echo "compare.sh: no case $name" >&2
        exit 2
        ;;
    esac
    rm -rf "$work"/letter.txt "$work"/small.txt
done
echo "machine:  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
