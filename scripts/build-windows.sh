#!/usr/bin/env bash
# Builds the Windows programs, x86_64: KYRTessra.exe (the dialog, a GUI program) and
# kyrtessra-report.exe (the companion, a console program), both with Qt linked statically. Qt for
# Windows is built first when this machine has none yet (scripts/build-qt-windows.sh, 30 to 60
# minutes once; seconds afterwards), and the installer KYRTessra-<version>-x64.msi after them (wixl,
# share/windows). Prints the paths of what it hands out, one a line, last: the two programs as the
# MSI carries them and the MSI, all three signed when the vendor gives a code-signing certificate
# (scripts/sign-windows.sh names the settings); without one it says so in one line and goes on.
#
#   build-windows.sh [CMAKE-OPTION...]   e.g. -DKYRTESSRA_SUPPORT_URL=https://... (build settings,
#                                        cmake/KyrTessraSettings.cmake); they stay in the build folder
#
# The build folder also configures the Windows Qt tests (scripts/test.sh's windows-qt stage builds
# them and runs them with CTest, under Wine), so both share one build of the program's libraries.
# Compiles through ccache where it is installed (scripts/ccache.sh).
#
# Environment: KYRTESSRA_WINQT_BUILD_DIR (default build-winqt in the clone), JOBS (default nproc).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KYRTESSRA_WINQT_BUILD_DIR:-$root/build-winqt}
jobs=${JOBS:-$(nproc)}

die() {
    echo "build-windows: $*" >&2
    exit 1
}

# Settings that name a certificate but cannot sign fail here, before the long build. A warning about
# them (no time stamp) is repeated last, since the signing's own goes into the build log.
check_warnings=$(mktemp)
trap 'rm -f "$check_warnings"' EXIT
unsigned=$(bash "$root/scripts/sign-windows.sh" --check 2>"$check_warnings") ||
    { cat "$check_warnings" >&2; die "the signing settings are unusable"; }
cat "$check_warnings" >&2

qt_prefix=$(bash "$root/scripts/build-qt-windows.sh" | tail -1) || die "Qt for Windows could not be built"
[ -f "$qt_prefix/.complete" ] || die "no finished Qt for Windows at '$qt_prefix'"

# shellcheck source=scripts/ccache.sh
source "$root/scripts/ccache.sh"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
    -DKYRTESSRA_QT_PREFIX="$qt_prefix" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WERROR=ON \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s "${compiler_launcher[@]}" "$@" \
    >"$build/configure.log" 2>&1 || { tail -30 "$build/configure.log" >&2; die "configure failed (see $build/configure.log)"; }
cmake --build "$build" -j"$jobs" --target kyrtessra kyrtessra-report msi >"$build/build.log" 2>&1 ||
    { grep -E 'error|Error|sign-windows:' "$build/build.log" | head -30 >&2; die "the build failed (see $build/build.log)"; }

mapfile -t made <"$build/windows-deliverables.txt"
for file in "${made[@]}"; do
    [ -f "$file" ] || die "$file was not made"
done
[ -z "$unsigned" ] || echo "build-windows: $unsigned" >&2
cat "$check_warnings" >&2
printf '%s\n' "${made[@]}"
