#!/usr/bin/env bash
# Builds the Windows programs, x86_64: KYRTessra.exe (the dialog, a GUI program) and
# kyrtessra-report.exe (the companion, a console program), both with Qt linked statically. Qt for
# Windows is built first when this machine has none yet (scripts/build-qt-windows.sh, 30 to 60
# minutes once; seconds afterwards), and the installer KYRTessra-<version>-x64.msi after them (wixl,
# share/windows). Prints the paths of what it made, one a line, last.
#
# The build folder also configures the Windows Qt tests (scripts/test-windows-qt.sh builds and runs
# them), so both share one build of the program's libraries.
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

qt_prefix=$(bash "$root/scripts/build-qt-windows.sh" | tail -1) || die "Qt for Windows could not be built"
[ -f "$qt_prefix/.complete" ] || die "no finished Qt for Windows at '$qt_prefix'"

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
    -DKYRTESSRA_QT_PREFIX="$qt_prefix" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WERROR=ON \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    >"$build/configure.log" 2>&1 || { tail -30 "$build/configure.log" >&2; die "configure failed (see $build/configure.log)"; }
cmake --build "$build" -j"$jobs" --target kyrtessra kyrtessra-report msi >"$build/build.log" 2>&1 ||
    { grep -E 'error|Error' "$build/build.log" | head -30 >&2; die "the build failed (see $build/build.log)"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
made=("$build/source/dialog/KYRTessra.exe" "$build/source/report/kyrtessra-report.exe"
    "$build/KYRTessra-$version-x64.msi")
for file in "${made[@]}"; do
    [ -f "$file" ] || die "$file was not made"
done
printf '%s\n' "${made[@]}"
