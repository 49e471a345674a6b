#!/usr/bin/env bash
# Builds the Qt test programs for Windows (x86_64, Qt for Windows static, see build-windows.sh) and
# runs each under Wine on Qt's offscreen platform, in a fresh Wine prefix of their own. A program
# counts as passed only when its own QtTest summary says so ("Totals: N passed, 0 failed", N > 0)
# and it ended with 0; an exit code alone proves nothing under Wine.
#
# The mail test runs once per state of the system folder's MAPI32.DLL (the recorder, one without the
# send entry points, none); the save test once per ANSI code page (1252, 1250: Wine takes the page
# from the locale).
#
# Environment: KYRTESSRA_WINQT_BUILD_DIR (default build-winqt in the clone), JOBS (default nproc),
# KYRTESSRA_TEST_TIMEOUT (seconds per program, default 300).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KYRTESSRA_WINQT_BUILD_DIR:-$root/build-winqt}
jobs=${JOBS:-$(nproc)}
timeout_seconds=${KYRTESSRA_TEST_TIMEOUT:-300}
export KYRTESSRA_WINQT_BUILD_DIR=$build JOBS=$jobs

passed=0
failed=0
failures=()

note() { printf '%s\n' "$*"; }
pass() { passed=$((passed + 1)); note "PASS    $1"; }
fail() { failed=$((failed + 1)); failures+=("$1"); note "FAIL    $1${2:+: $2}"; }

closing() {
    note ""
    for f in "${failures[@]}"; do note "failed: $f"; done
    note "$passed passed, $failed failed"
    if [ "$failed" -ne 0 ]; then
        note "FAILED: Windows Qt tests: $failed failed"
        exit 1
    fi
    exit 0
}

# --- Build ------------------------------------------------------------------------------------------

note "== Building the Windows programs and Qt tests in $build"
if ! bash "$root/scripts/build-windows.sh" >/dev/null; then
    fail "build-windows.sh"
    closing
fi
if ! cmake --build "$build" -j"$jobs" --target windows_qt_tests >"$build/build-tests.log" 2>&1; then
    grep -E 'error|Error' "$build/build-tests.log" | head -30
    fail "Qt test build" "see $build/build-tests.log"
    closing
fi
mapfile -t tests <"$build/tests/qt-tests.txt"
[ "${#tests[@]}" -gt 0 ] || { fail "Qt test list" "$build/tests/qt-tests.txt names none"; closing; }

# --- Wine -------------------------------------------------------------------------------------------

# The 64-bit loader by name: /usr/bin/wine picks the 32-bit one when wine32 is installed.
wine_loader=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine_loader=$candidate
        break
    fi
done
wineserver_bin=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
[ -n "$wine_loader" ] || { fail "Wine" "no 64-bit Wine loader found (install wine64)"; closing; }

export WINEPREFIX="$build/wineprefix-qt"
export WINEDEBUG=-all
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY WINEDLLOVERRIDES
# Qt's offscreen platform: no display at all. On Windows it finds fonts only in QT_QPA_FONTDIR.
export QT_QPA_PLATFORM=offscreen
fonts=/usr/share/fonts/truetype/dejavu
[ -d "$fonts" ] || { fail "fonts" "$fonts is missing (fonts-dejavu-core)"; closing; }
export QT_QPA_FONTDIR="Z:$fonts"

stop_wine() { "$wineserver_bin" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

note "== Preparing a fresh Wine prefix in $WINEPREFIX"
stop_wine
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver_bin" -p >/dev/null 2>&1
"$wine_loader" wineboot -i >/dev/null 2>&1
# Wine's null graphics driver: nothing waits for an X server. The server restarts so that every
# program meets a desktop on that driver.
"$wine_loader" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$wineserver_bin" -k >/dev/null 2>&1 || true
"$wineserver_bin" -w >/dev/null 2>&1 || true
"$wineserver_bin" -p >/dev/null 2>&1
# Background processes started here, with no output to hold open (see test-windows.sh).
"$wine_loader" wineboot >/dev/null 2>&1

# Runs one test program and judges it by its own QtTest summary.
run_test() {
    local label=$1 exe=$2
    shift 2
    local log
    log=$(mktemp)
    (cd "$(dirname "$exe")" && env "$@" timeout "$timeout_seconds" "$wine_loader" "$(basename "$exe")") >"$log" 2>&1
    local status=$?
    local totals passed_count failed_count skipped_count
    totals=$(grep -E '^Totals: [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
    passed_count=$(sed -n 's/^Totals: \([0-9]*\) passed.*/\1/p' <<<"$totals")
    failed_count=$(sed -n 's/^Totals: [0-9]* passed, \([0-9]*\) failed.*/\1/p' <<<"$totals")
    skipped_count=$(sed -n 's/.* \([0-9]*\) skipped.*/\1/p' <<<"$totals")
    if [ "$status" -eq 0 ] && [ -n "$totals" ] && [ "$passed_count" -gt 0 ] && [ "$failed_count" = 0 ]; then
        pass "$label ($passed_count passed${skipped_count:+, $skipped_count skipped})"
        grep -E '^SKIP' "$log" | sed 's/^/        /'
    else
        fail "$label" "exit status $status, ${totals:-no QtTest summary}"
        grep -E -A3 '^FAIL!|^QFATAL|^QWARN' "$log" | head -60 | sed 's/^/        /'
        [ -s "$log" ] || note "        (no output at all: the program did not really run)"
    fi
    rm -f "$log"
}

note "== Qt tests under Wine (offscreen)"
for name in "${tests[@]}"; do
    exe="$build/tests/qt/$name.exe"
    if [ ! -f "$exe" ]; then
        fail "$name" "not built"
        continue
    fi
    case "$name" in
    # Wine's own mapi32 never: the recorder, or no library at all.
    tst_mail_win32)
        for library in recorder logon-only none; do
            run_test "$name ($library)" "$exe" WINEDLLOVERRIDES=mapi32=n KYRTESSRA_MAPI_LIBRARY=$library LC_ALL=en_US.UTF-8
        done
        ;;
    tst_save_win32)
        run_test "$name (code page 1252)" "$exe" LC_ALL=en_US.UTF-8 KYRTESSRA_EXPECTED_CODE_PAGE=1252
        run_test "$name (code page 1250)" "$exe" LC_ALL=pl_PL.UTF-8 KYRTESSRA_EXPECTED_CODE_PAGE=1250
        ;;
    *) run_test "$name" "$exe" LC_ALL=en_US.UTF-8 ;;
    esac
done

closing
