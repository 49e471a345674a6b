#!/usr/bin/env bash
# Cross-builds the Qt-free Windows side (platform layer, identification component, resource script)
# with MinGW-w64 for x86_64 and i686 and runs its GoogleTest programs under Wine, headless, in a
# fresh Wine prefix inside the 64-bit build folder. A test program counts as passed only when its
# own output says that every test it ran passed; an exit code alone proves nothing under Wine.
#
# Environment: KYRTESSRA_WIN64_BUILD_DIR, KYRTESSRA_WIN32_BUILD_DIR (build folders),
# JOBS (parallel build jobs, default 2), KYRTESSRA_TEST_TIMEOUT (seconds per program, default 300).
# The test programs run through scripts/restricted.sh, as the native ones do.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build64=${KYRTESSRA_WIN64_BUILD_DIR:-$root/build-win64}
build32=${KYRTESSRA_WIN32_BUILD_DIR:-$root/build-win32}
jobs=${JOBS:-2}
timeout_seconds=${KYRTESSRA_TEST_TIMEOUT:-300}

passed=0
failed=0
skipped=0
failures=()

note() { printf '%s\n' "$*"; }
pass() { passed=$((passed + 1)); note "PASS    $1"; }
fail() { failed=$((failed + 1)); failures+=("$1"); note "FAIL    $1${2:+: $2}"; }

closing() {
    local line="$passed passed, $failed failed"
    [ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
    note ""
    for f in "${failures[@]}"; do note "failed: $f"; done
    note "$line"
}

# --- Build ------------------------------------------------------------------------------------------

build() {
    local arch=$1 dir=$2
    note "== Building $arch in $dir"
    if ! cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" \
        -DKYRTESSRA_WITH_QT=OFF -DCMAKE_BUILD_TYPE=Debug >"$dir/configure.log" 2>&1; then
        tail -30 "$dir/configure.log"
        return 1
    fi
    if ! cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1; then
        grep -E "error|Error" "$dir/build.log" | head -30
        return 1
    fi
}

mkdir -p "$build64" "$build32"
build_ok64=1
build_ok32=1
build x86_64 "$build64" || { fail "x86_64 build" "see $build64/build.log"; build_ok64=0; }
build i686 "$build32" || { fail "i686 build" "see $build32/build.log"; build_ok32=0; }

# The test programs the sources call for: every *_test.cpp but the POSIX-only ones.
expected_tests=()
for source in "$root"/tests/gtest/*_test.cpp; do
    name=$(basename "$source" .cpp)
    case "$name" in *_posix_test) continue ;; esac
    expected_tests+=("$name")
done

# i686 stdcall functions carry @N decorations; the library must export the names bare, or
# GetProcAddress("MAPISendMail") finds nothing. Checked on the file, so it holds even where 32-bit
# programs cannot run.
i686_exports() {
    i686-w64-mingw32-objdump -p "$1" 2>/dev/null |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^[[:space:]]+\[/ {print $NF}' | sort | tr '\n' ' '
}
if [ "$build_ok32" = 1 ]; then
    exports=$(i686_exports "$build32/tests/MAPI32.DLL")
    if [ "$exports" = "MAPILogon MAPISendMail MAPISendMailW " ]; then
        pass "i686 MAPI32.DLL exports MAPILogon, MAPISendMail and MAPISendMailW undecorated"
    else
        fail "i686 MAPI32.DLL exports" "got: $exports"
    fi
    exports=$(i686_exports "$build32/tests/ansi/MAPI32.DLL")
    if [ "$exports" = "MAPILogon MAPISendMail " ]; then
        pass "i686 ANSI-only MAPI32.DLL exports MAPILogon and MAPISendMail undecorated"
    else
        fail "i686 ANSI-only MAPI32.DLL exports" "got: $exports"
    fi
fi

# --- Wine -------------------------------------------------------------------------------------------

wine_loader=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine_loader=$candidate
        break
    fi
done
wineserver_bin=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)

export WINEPREFIX="$build64/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY WINEDLLOVERRIDES

if [ -z "$wine_loader" ]; then
    fail "Wine" "no 64-bit Wine loader found (install wine64)"
    closing
    exit 1
fi

stop_wine() { "$wineserver_bin" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

note "== Preparing a fresh Wine prefix in $WINEPREFIX"
stop_wine
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver_bin" -p >/dev/null 2>&1
"$wine_loader" wineboot -i >/dev/null 2>&1
# No display: Wine's null graphics driver, so nothing waits for an X server.
"$wine_loader" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop process that wineboot started still runs with the driver it found then; restart the
# server so every test program meets a desktop on the null driver (else a message box may never show).
"$wineserver_bin" -k >/dev/null 2>&1 || true
"$wineserver_bin" -w >/dev/null 2>&1 || true
"$wineserver_bin" -p >/dev/null 2>&1
# Start the background processes again here, with no output to hold: started by a test program
# inside $(...), they would keep its pipe open and the runner would wait forever.
"$wine_loader" wineboot >/dev/null 2>&1

# Runs one test program and judges it by the GoogleTest summary in its output.
run_test() {
    local label=$1 exe=$2
    shift 2
    local log
    log=$(mktemp)
    (cd "$(dirname "$exe")" &&
        env "$@" timeout "$timeout_seconds" bash "$root/scripts/restricted.sh" "$wine_loader" "$(basename "$exe")") \
        >"$log" 2>&1
    local status=$?
    local ran passed_count
    ran=$(sed -n 's/^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -1)
    passed_count=$(sed -n 's/^\[  PASSED  \] \([0-9][0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -1)
    if [ "$status" -eq 0 ] && [ -n "$ran" ] && [ "$ran" -gt 0 ] && [ "$passed_count" = "$ran" ] &&
        ! grep -q '^\[  FAILED  \]' "$log"; then
        pass "$label ($ran tests)"
    else
        fail "$label" "exit status $status, ${ran:-no} tests run, ${passed_count:-none} passed"
        grep -E '^\[  FAILED  \]|Failure|Expected|Which is|actual|error' "$log" | head -40 | sed 's/^/        /'
        [ -s "$log" ] || note "        (no output at all: the program did not really run)"
    fi
    rm -f "$log"
}

run_set() {
    local arch=$1 dir=$2
    for name in "${expected_tests[@]}"; do
        local exe
        exe=$(find "$dir/tests" -name "$name.exe" -print -quit 2>/dev/null)
        if [ -z "$exe" ]; then
            fail "$arch $name" "not built"
            continue
        fi
        case "$name" in
        # The program installs a recorder in the system folder, loaded instead of Wine's own mapi32.
        mapi_win32_test) run_test "$arch $name" "$exe" WINEDLLOVERRIDES=mapi32=n,b ;;
        # The same with the ANSI-only recorder, once per code page.
        mapiansi_win32_test)
            run_test "$arch $name cp1252" "$exe" WINEDLLOVERRIDES=mapi32=n,b LC_ALL=en_US.UTF-8
            run_test "$arch $name cp1250" "$exe" WINEDLLOVERRIDES=mapi32=n,b LC_ALL=pl_PL.UTF-8
            ;;
        # No library anywhere: nothing beside the program and Wine's own one switched off.
        mapiabsent_win32_test) run_test "$arch $name" "$exe" WINEDLLOVERRIDES=mapi32=n ;;
        *) run_test "$arch $name" "$exe" ;;
        esac
    done
}

# Whether this machine runs programs of one kind: the probe must print its line.
probe() {
    local dir=$1
    local output
    output=$(cd "$dir/tests" && timeout 120 "$wine_loader" wineprobe.exe 2>&1)
    if printf '%s' "$output" | grep -q '^wineprobe: running as'; then
        return 0
    fi
    probe_reason=$(printf '%s' "$output" | tr '\n' ' ' | cut -c1-200)
    [ -n "$probe_reason" ] || probe_reason="the probe program printed nothing"
    # The 32-bit loader's own complaint names the cause (for example a kernel without 32-bit support).
    local loader32=${wine_loader%64}
    if [ "$loader32" != "$wine_loader" ] && [ -e "$loader32" ]; then
        local why
        why=$("$loader32" --version 2>&1 | tr '\n' ' ' | cut -c1-120)
        "$loader32" --version >/dev/null 2>&1 || probe_reason="$probe_reason; $loader32: $why"
    fi
    return 1
}

if [ "$build_ok64" = 1 ]; then
    note "== x86_64 tests"
    if probe "$build64"; then
        run_set x86_64 "$build64"
    else
        fail "x86_64 probe" "$probe_reason"
    fi
fi

if [ "$build_ok32" = 1 ]; then
    note "== i686 tests"
    if probe "$build32"; then
        run_set i686 "$build32"
    else
        skipped=$((skipped + ${#expected_tests[@]}))
        note ""
        note "********************************************************************************"
        note "SKIPPED: 32-bit Windows programs cannot run on this machine ($probe_reason)"
        note "         the i686 build was compiled and linked; its ${#expected_tests[@]} test programs were not run"
        note "********************************************************************************"
    fi
fi

closing
if [ "$failed" -ne 0 ]; then
    note "FAILED: Windows layer: $failed failed"
    exit 1
fi
