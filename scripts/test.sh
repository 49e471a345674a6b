#!/usr/bin/env bash
# Builds KYR Tessra and runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows layer cross-built with MinGW-w64 and run under Wine, and a
# short run of every fuzz target. Installs the Debian packages it needs first.
#
#   scripts/test.sh [--quick]     --quick: native suite only
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/install-deps.sh

failed=()
step() { echo; echo "=== $* ==="; }

run_suite() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYRTESSRA_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

step "Native build and tests"
run_suite build-test || failed+=("native")

if [ $quick -eq 0 ]; then
    step "AddressSanitizer and UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_suite build-sanitize -DKYRTESSRA_SANITIZE=ON || failed+=("sanitizers")
    unset ASAN_OPTIONS UBSAN_OPTIONS

    step "Windows layer: MinGW-w64 cross build, tests under Wine"
    bash scripts/test-windows.sh || failed+=("windows")

    step "Fuzz targets, short runs"
    bash scripts/fuzz.sh || failed+=("fuzz")

    step "Debian package: build, install, run the installed programs, purge"
    bash scripts/test-package.sh || failed+=("package")
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All test stages passed."
