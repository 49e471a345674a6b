#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) and
# runs each one for a bounded time over its committed seed corpus. Fails on the first crash, leak,
# sanitizer report or broken property; the input that did it is kept under the build folder.
#
#   scripts/fuzz.sh                      every target, 60 seconds each (KYRTESSRA_FUZZ_SECONDS)
#   scripts/fuzz.sh -t 600 fuzz_mailto   one target, ten minutes
#   scripts/fuzz.sh -r 10000000          every target until ten million executions
#   scripts/fuzz.sh -r 10000000 -t 1200  the same, but at most twenty minutes each
#
# Options: -t SECONDS per target, -r RUNS per target (with -t: whichever comes first), -b BUILD_DIR
# (default build-fuzz in the source tree), -n to skip building. KYRTESSRA_FUZZ_SECONDS sets the
# seconds per target when -t is not given; KYRTESSRA_FUZZ_JOBS how many targets run at once
# (default: one per processor). The targets run through scripts/restricted.sh.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build-fuzz"
seconds=${KYRTESSRA_FUZZ_SECONDS:-60}
runs=""
time_given=0
build=1
jobs=${KYRTESSRA_FUZZ_JOBS:-$(nproc)}

while getopts "t:r:b:n" option; do
    case $option in
    t) seconds=$OPTARG; time_given=1 ;;
    r) runs=$OPTARG ;;
    b) build_dir=$OPTARG ;;
    n) build=0 ;;
    *) echo "usage: $0 [-t seconds | -r runs] [-b build_dir] [-n] [target...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

targets="$*"
if [ -z "$targets" ]; then
    targets="fuzz_settings fuzz_products fuzz_composer fuzz_mailto fuzz_machineid fuzz_osrelease fuzz_letterreader"
fi

if [ "$build" -eq 1 ]; then
    if ! cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKYRTESSRA_WITH_FUZZERS=ON -DKYRTESSRA_SANITIZE=ON -DKYRTESSRA_WITH_TESTS=OFF >/dev/null; then
        echo "FAILED: fuzz targets: configure $build_dir"
        exit 1
    fi
    # shellcheck disable=SC2086
    if ! cmake --build "$build_dir" -j"${KYRTESSRA_FUZZ_BUILD_JOBS:-2}" --target $targets; then
        echo "FAILED: fuzz targets: build $build_dir"
        exit 1
    fi
fi

export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Runs one target; its verdict goes to a file beside its log, read once its batch has ended.
run_target() {
    target=$1
    seeds="$source_dir/fuzz/corpus/$target"
    # New inputs go into the build folder; the committed seeds stay as they are.
    work="$build_dir/fuzz-corpus/$target"
    artifacts="$build_dir/fuzz-artifacts/$target"
    mkdir -p "$work" "$artifacts" "$build_dir/fuzz-logs"
    log="$build_dir/fuzz-logs/$target.log"

    if [ -n "$runs" ] && [ "$time_given" -eq 1 ]; then
        limit="-runs=$runs -max_total_time=$seconds"
    elif [ -n "$runs" ]; then
        limit="-runs=$runs"
    else
        limit="-max_total_time=$seconds"
    fi

    # Keys and tokens the fuzzer cannot learn from comparisons inside the uninstrumented Qt.
    dictionary=""
    if [ -f "$source_dir/fuzz/$target.dict" ]; then
        dictionary="-dict=$source_dir/fuzz/$target.dict"
    fi

    {
        echo "== $target ($limit)"
        # shellcheck disable=SC2086
        if nice -n 19 bash "$source_dir/scripts/restricted.sh" "$build_dir/fuzz/$target" $limit $dictionary -timeout=30 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1; then
            executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
            echo "   ok, ${executed:-?} executions (log: $log)"
        else
            echo "   FAILED (log: $log, inputs: $artifacts)"
            grep -E "ERROR|SUMMARY|mismatch|differs|carriage|Assertion|runtime error" "$log" | head -n 20 || true
            echo failed >"$log.verdict"
        fi
    } >"$log.summary"
}

# One target per processor at a time: each is a single process, and the time limit is per target.
status=0
failures=""
batch=""
finish_batch() {
    wait
    for done_target in $batch; do
        log="$build_dir/fuzz-logs/$done_target.log"
        cat "$log.summary"
        if [ -f "$log.verdict" ]; then
            status=1
            failures="$failures $done_target"
        fi
    done
    batch=""
}
count=0
for target in $targets; do
    rm -f "$build_dir/fuzz-logs/$target.log.verdict"
    run_target "$target" &
    batch="$batch $target"
    count=$((count + 1))
    if [ "$count" -ge "$jobs" ]; then
        finish_batch
        count=0
    fi
done
finish_batch
if [ "$status" -ne 0 ]; then
    echo "FAILED: fuzz targets:$failures"
else
    echo "Fuzz targets passed: $targets"
fi
exit $status
