#!/usr/bin/env bash
# Builds KYR Tessra and runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows layer cross-built with MinGW-w64 and run under Wine, the
# Windows programs with Qt for Windows (built once per machine) and their Qt tests under Wine, the
# programs installed from their MSI and driven under Wine on Xvfb, and a short run of every fuzz
# target. Installs the Debian packages it needs first. Every stage runs; the
# script fails when any stage does and names the failed stages and steps in its last lines.
#
#   scripts/test.sh [--quick]     --quick: native suite only
#
# Test programs run through scripts/restricted.sh (ctest registers them so): as root, without the
# permission overrides.
# Environment: KYRTESSRA_FUZZ_SECONDS (seconds per fuzz target, default 60).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/install-deps.sh || { echo "FAILED stage: packages (scripts/install-deps.sh)"; exit 1; }

failed=()
# What the stage running now is doing; named when it fails.
doing=""

# A stage's commands run in a function called in a || context, where bash ignores set -e: each one
# ends the function on failure itself (|| return 1), so a failed build never goes on to stale tests.
run_suite() {
    local dir=$1
    shift
    doing="configure $dir"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYRTESSRA_WERROR=ON "$@" >/dev/null || return 1
    doing="build $dir"
    cmake --build "$dir" -j"$jobs" || return 1
    doing="tests in $dir"
    # Two more than the processors: several tests spend most of their time waiting for a program
    # or a display, not computing.
    ctest --test-dir "$dir" --no-tests=error --output-on-failure -j"$((jobs + 2))" || return 1
}

native() { run_suite build-test; }

sanitizers() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite build-sanitize -DKYRTESSRA_SANITIZE=ON || return 1
}

script() {
    doing="scripts/$1"
    bash "$root/scripts/$1" || return 1
}

# stage NAME TITLE COMMAND...: one stage, run in full; --quick runs the native stage only.
stage() {
    local name=$1 title=$2
    shift 2
    [ $quick -eq 1 ] && [ "$name" != native ] && return 0
    echo
    echo "=== $title ==="
    local started=$SECONDS
    doing=""
    if "$@"; then
        echo "=== $name: passed ($((SECONDS - started)) s)"
    else
        echo "=== $name: FAILED at: ${doing:-$*} ($((SECONDS - started)) s)"
        failed+=("$name (${doing:-$*})")
    fi
}

stage native "Native build and tests" native
stage sanitizers "AddressSanitizer and UndefinedBehaviorSanitizer" sanitizers
stage windows "Windows layer: MinGW-w64 cross build, tests under Wine" script test-windows.sh
stage windows-qt "Windows programs: Qt for Windows, KYRTessra.exe, Qt tests under Wine" script test-windows-qt.sh
stage windows-program "Windows programs: the installer and KYRTessra.exe under Wine on Xvfb" script test-windows-program.sh
stage fuzz "Fuzz targets, short runs" script fuzz.sh
stage package "Debian package: build, install, run the installed programs, purge" script test-package.sh

echo
if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAILED stage: %s\n' "${failed[@]}"
    echo "Test stages failed: ${#failed[@]}."
    exit 1
fi
echo "All test stages passed."
