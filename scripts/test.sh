#!/usr/bin/env bash
# Builds KYR Tessra and runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows layer cross-built with MinGW-w64 and run under Wine, the
# Windows programs with Qt for Windows (built once per machine) and their Qt tests under Wine, the
# programs installed from their MSI and driven under Wine on Xvfb, a short run of every fuzz
# target, the Debian package, and the letter mailed through Debian's Thunderbird on Xvfb. Installs
# the Debian packages it needs first. Every stage runs; the
# script fails when any stage does and names the failed stages and steps in its last lines.
#
#   scripts/test.sh [--quick | STAGE...]     --quick: native suite only; STAGE...: only these
#
# Test programs run through scripts/restricted.sh (CTest registers them so): as root, without the
# permission overrides. The Windows test programs run under Wine, registered with CTest in the cross
# build folders too (scripts/wine-test.sh), each folder with a Wine prefix of its own.
# Environment: KYRTESSRA_FUZZ_SECONDS (seconds per fuzz target, default 60); KYRTESSRA_WIN64_BUILD_DIR,
# KYRTESSRA_WIN32_BUILD_DIR, KYRTESSRA_WINQT_BUILD_DIR (the Windows build folders, default
# build-win64, build-win32, build-winqt).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
quick=0
only=()
if [ "${1:-}" = "--quick" ]; then
    quick=1
else
    only=("$@")
fi
for name in "${only[@]}"; do
    case $name in
    native | sanitizers | windows | windows-qt | windows-program | fuzz | package | thunderbird) ;;
    *)
        echo "usage: $0 [--quick | STAGE...]; stages: native sanitizers windows windows-qt windows-program fuzz package thunderbird" >&2
        exit 2
        ;;
    esac
done
build64=${KYRTESSRA_WIN64_BUILD_DIR:-build-win64}
build32=${KYRTESSRA_WIN32_BUILD_DIR:-build-win32}
buildqt=${KYRTESSRA_WINQT_BUILD_DIR:-build-winqt}

bash scripts/install-deps.sh test || { echo "FAILED stage: packages (scripts/install-deps.sh test)"; exit 1; }

failed=()
# What the stage running now is doing; named when it fails.
doing=""

# A stage's commands run in a function called in a || context, where bash ignores set -e: each one
# ends the function on failure itself (|| return 1), so a failed build never goes on to stale tests.
# run_tests DIR [CTEST-OPTION...]: the tests of DIR, two more at a time than the processors: several
# tests spend most of their time waiting for a program or a display, not computing.
run_tests() {
    local dir=$1
    shift
    doing="tests in $dir${*:+ ($*)}"
    ctest --test-dir "$dir" --no-tests=error --output-on-failure -j"$((jobs + 2))" "$@" || return 1
}

# run_suite DIR [CMAKE-OPTION...]: configure, build everything, run its tests.
run_suite() {
    local dir=$1
    shift
    doing="configure $dir"
    cmake -S "$root" -B "$dir" "$@" >/dev/null || return 1
    doing="build $dir"
    cmake --build "$dir" -j"$jobs" || return 1
    run_tests "$dir"
}

release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYRTESSRA_WERROR=ON)
native() { run_suite build-test "${release[@]}"; }

sanitizers() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite build-sanitize "${release[@]}" -DKYRTESSRA_SANITIZE=ON || return 1
}

# The Qt-free Windows layer cross-built for x86_64 and i686, its GoogleTest programs under Wine. Both
# run; the stage names each that failed.
windows() {
    local arch dir failures=()
    for arch in x86_64 i686; do
        dir=$build64
        [ $arch = i686 ] && dir=$build32
        run_suite "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" -DKYRTESSRA_WITH_QT=OFF \
            -DCMAKE_BUILD_TYPE=Debug || failures+=("$doing")
    done
    # The i686 tests skip where 32-bit programs cannot run; said once more here, with the reason.
    local verdict
    verdict=$(cat "$build32/wineprobe.verdict" 2>/dev/null) || verdict="the probe did not run"
    if [ "$verdict" != ok ]; then
        echo "********************************************************************************"
        echo "SKIPPED: the i686 test programs were built but not run: $verdict"
        echo "********************************************************************************"
    fi
    [ ${#failures[@]} -eq 0 ] && return 0
    doing=$(IFS=,; echo "${failures[*]}")
    return 1
}

# The Windows programs with Qt for Windows (scripts/build-windows.sh) and their Qt tests under Wine;
# the folder's installer tests are the windows-program stage's.
windows_qt() {
    doing="scripts/build-windows.sh"
    KYRTESSRA_WINQT_BUILD_DIR=$buildqt JOBS=$jobs bash scripts/build-windows.sh >/dev/null || return 1
    doing="build $buildqt (windows_qt_tests)"
    cmake --build "$buildqt" -j"$jobs" --target windows_qt_tests || return 1
    run_tests "$buildqt" -LE windows-program
}

# The installer and the installed programs under Wine on Xvfb: the build folder signed with a
# throwaway code-signing certificate, its installer and the recording MAPI32.DLL built, then its
# tests of label windows-program through run_tests (scripts/test-windows-program.sh; the display, the Wine
# prefix and the next version's build are their fixtures). The certificate is made afresh in the
# build folder, where the next version's build and the signing tests find it; the caller's own
# signing settings are put aside.
windows_program() {
    local signing
    signing=$(realpath -m "$buildqt")/test-signing
    doing="a throwaway code-signing certificate (scripts/test-windows-signing.sh --make-ca)"
    rm -rf "$signing"
    mkdir -p "$signing" && chmod 700 "$signing" || return 1
    bash scripts/test-windows-signing.sh --make-ca "$signing" || return 1
    doing="scripts/build-windows.sh, signed with it"
    (
        unset "${!KYRTESSRA_SIGN_@}"
        export KYRTESSRA_SIGN_PKCS12=$signing/signer.p12 KYRTESSRA_SIGN_PASSWORD_FILE=$signing/password
        KYRTESSRA_WINQT_BUILD_DIR=$buildqt JOBS=$jobs bash scripts/build-windows.sh >/dev/null
    ) || return 1
    doing="build $buildqt (windows_program_tests)"
    cmake --build "$buildqt" -j"$jobs" --target windows_program_tests || return 1
    run_tests "$buildqt" -L windows-program
}

script() {
    doing="scripts/$*"
    local name=$1
    shift
    bash "$root/scripts/$name" "$@" || return 1
}

# The dialog and the companion of the native build folder (built there already when the native
# stage ran), the dialog's E-mail through Thunderbird (scripts/test-thunderbird.sh).
thunderbird() {
    doing="configure build-test"
    cmake -S "$root" -B build-test "${release[@]}" >/dev/null || return 1
    doing="build build-test (kyrtessra, kyrtessra-report)"
    cmake --build build-test -j"$jobs" --target kyrtessra kyrtessra-report || return 1
    script test-thunderbird.sh build-test
}

# stage NAME TITLE COMMAND...: one stage, run in full; --quick runs the native stage only, named
# stages only those.
stage() {
    local name=$1 title=$2
    shift 2
    [ $quick -eq 1 ] && [ "$name" != native ] && return 0
    [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]] && return 0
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
stage windows "Windows layer: MinGW-w64 cross build, tests under Wine (CTest)" windows
stage windows-qt "Windows programs: Qt for Windows, KYRTessra.exe, Qt tests under Wine (CTest)" windows_qt
stage windows-program "Windows programs: the installer and KYRTessra.exe under Wine on Xvfb (CTest)" windows_program
stage fuzz "Fuzz targets, short runs" script fuzz.sh
stage package "Debian package: build, install, run the installed programs, purge" script test-package.sh
stage thunderbird "Mail: the letter through Debian's Thunderbird as the mailto handler, on Xvfb" thunderbird

echo
if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAILED stage: %s\n' "${failed[@]}"
    echo "Test stages failed: ${#failed[@]}."
    exit 1
fi
echo "All test stages passed."
