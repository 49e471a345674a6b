#!/usr/bin/env bash
# Products reader benchmark: time and peak memory of reading three products files, next to
# `xmllint --noout` on the same files. The files: 100,000 short products, a realistic 16 MiB file
# written from a seed, and one product with 64,000 attributes.
#
#   bench/products.sh [-n ROUNDS] [-s SEED] [-p READER] [-b BUILD]
#
# ROUNDS: reads of each file per reader (default 3; the median is shown). SEED: the realistic file's
# seed (default 1). READER: a kyrtessra-productsbench to measure (default: the one built), for
# instance one built against an older reader. BUILD: the build folder (default build-bench,
# configured and built here as Release with KYRTESSRA_WITH_BENCH on).
#
# Needs xmllint (libxml2-utils) and GNU time (/usr/bin/time). Not a test: it prints the numbers and
# leaves judging them to the reader. Processor time moves less with the machine's load than the
# time on the clock, so both are shown. "added" is the reader's peak resident memory (ru_maxrss)
# after the read less before it; xmllint's is its whole peak.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
root="$(dirname "$(dirname "$self")")"
build="$root/build-bench"
rounds=3
seed=1
reader=""
while getopts "n:s:p:b:" option; do
    case "$option" in
    n) rounds="$OPTARG" ;;
    s) seed="$OPTARG" ;;
    p) reader="$(realpath "$OPTARG")" ;;
    b) build="$(realpath "$OPTARG")" ;;
    *) sed -n '5,10p' "$self" >&2; exit 2 ;;
    esac
done
for tool in xmllint /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "products.sh: $tool is missing" >&2; exit 2; }
done

if [ -z "$reader" ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF >/dev/null
    fi
    cmake -S "$root" -B "$build" -DKYRTESSRA_WITH_BENCH=ON >/dev/null
    cmake --build "$build" --parallel "$(nproc)" --target kyrtessra-productsbench >/dev/null
    reader="$build/bench/kyrtessra-productsbench"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$reader" numbered 100000 "$work/products-100000.xml"
"$reader" realistic "$seed" $((16 * 1024 * 1024)) "$work/realistic-16MiB.xml"
"$reader" attributes 64000 "$work/attributes-64000.xml"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "reader:   $reader"
echo "xmllint:  $(xmllint --version 2>&1 | head -n 1)"
echo "machine:  $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %10s  %-8s %9s %9s %11s %11s  %s\n' file bytes who seconds cpu "added KiB" "peak KiB" result
for name in products-100000 realistic-16MiB attributes-64000; do
    file="$work/$name.xml"
    bytes="$(stat -c %s "$file")"
    : >"$work/reader.out"
    : >"$work/xmllint.out"
    for ((round = 1; round <= rounds; round++)); do
        "$reader" read "$file" >>"$work/reader.out"
        /usr/bin/time -a -o "$work/xmllint.out" -f '%e %U %S %M' xmllint --noout "$file" 2>/dev/null || true
    done
    column() { awk -v c="$2" '{ print $c }' "$1" | median; }
    printf '%-22s %10s  %-8s %9s %9s %11s %11s  %s\n' "$name" "$bytes" reader "$(column "$work/reader.out" 1)" \
        "$(column "$work/reader.out" 2)" "$(column "$work/reader.out" 3)" "$(column "$work/reader.out" 4)" \
        "$(head -n 1 "$work/reader.out" | cut -d' ' -f5-)"
    cpu="$(awk '{ print $2 + $3 }' "$work/xmllint.out" | median)"
    printf '%-22s %10s  %-8s %9s %9s %11s %11s\n' "" "" xmllint "$(column "$work/xmllint.out" 1)" "$cpu" "" \
        "$(column "$work/xmllint.out" 4)"
done
