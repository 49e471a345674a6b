#!/usr/bin/env bash
# Runs one Windows test program under Wine's 64-bit loader in the prefix WINEPREFIX (CTest's fixture
# makes it, scripts/wine-prefix.sh) and judges it by its own summary: an exit code alone proves
# nothing under Wine, and a summary alone ignores a crash at the end.
#
#   wine-test.sh [--verdict FILE] gtest PROGRAM [ARGUMENT...]
#       passes when the program ends with 0 and GoogleTest says N tests ran, each passed or skipped
#       (at least one passed; each skip is shown with its reason), and no test failed
#   wine-test.sh [--verdict FILE] qtest PROGRAM [ARGUMENT...]
#       passes when the program ends with 0 and QtTest says "Totals: N passed, 0 failed" (N > 0)
#   wine-test.sh probe PROGRAM FILE [--may-skip]
#       starts the probe program, which must print its line, and writes the verdict into FILE: "ok",
#       or why Wine cannot run programs of its kind here. Fails then, or with --may-skip (the 32-bit
#       build: a kernel without 32-bit support cannot run them) ends with 77, skipped, saying why.
#
# A test program given --verdict FILE first reads the probe's verdict and ends with 77 (skipped,
# loudly) when the probe could not run. Runs in the program's folder, without a display; KYRTESSRA_
# TEST_TIMEOUT bounds each program (seconds, default 300).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$root/scripts/wine-prefix.sh"
timeout_seconds=${KYRTESSRA_TEST_TIMEOUT:-300}
skipped=77

usage() {
    echo "usage: $0 [--verdict FILE] gtest|qtest PROGRAM [ARGUMENT...] | probe PROGRAM FILE [--may-skip]" >&2
    exit 2
}

banner() {
    echo "********************************************************************************"
    printf '%s\n' "$@"
    echo "********************************************************************************"
}

verdict=""
if [ "${1:-}" = --verdict ]; then
    [ $# -ge 2 ] || usage
    verdict=$(realpath -m "$2")
    shift 2
fi
[ $# -ge 2 ] || usage
kind=$1
program=$2
shift 2
case $kind in gtest | qtest | probe) ;; *) usage ;; esac

[ -n "${WINEPREFIX:-}" ] || { echo "wine-test: WINEPREFIX is not set" >&2; exit 1; }
[ -f "$program" ] || { echo "wine-test: $program was not built" >&2; exit 1; }
wine_find || exit 1
unset DISPLAY WAYLAND_DISPLAY
[ -n "${WINEDLLOVERRIDES:-}" ] || unset WINEDLLOVERRIDES
name=$(basename "$program")

if [ "$kind" = probe ]; then
    [ $# -ge 1 ] || usage
    file=$(realpath -m "$1")
    may_skip=0
    [ "${2:-}" = --may-skip ] && may_skip=1
    rm -f "$file"
    cd "$(dirname "$program")" || exit 1
    output=$(timeout 120 "$wine_loader" "$name" 2>&1 </dev/null)
    if printf '%s' "$output" | grep -q '^wineprobe: running as'; then
        printf '%s\n' "$output"
        echo ok >"$file"
        exit 0
    fi
    reason=$(printf '%s' "$output" | tr '\n' ' ' | cut -c1-200)
    [ -n "$reason" ] || reason="the probe program printed nothing"
    # The 32-bit loader's own complaint names the cause (for example a kernel without 32-bit support).
    loader32=${wine_loader%64}
    if [ "$loader32" != "$wine_loader" ] && [ -e "$loader32" ] && ! "$loader32" --version >/dev/null 2>&1; then
        reason="$reason; $({ "$loader32" --version >/dev/null; } 2>&1 | sed 's/^.*line [0-9]*: //' | tr '\n' ' ' | cut -c1-120)"
    fi
    printf '%s\n' "$reason" >"$file"
    if [ $may_skip -eq 1 ]; then
        banner "SKIPPED: Wine cannot run $name on this machine ($reason)" \
            "         this build's test programs are compiled and linked, but they are not run"
        exit $skipped
    fi
    echo "FAILED: Wine cannot run $name on this machine ($reason)"
    exit 1
fi

if [ -n "$verdict" ]; then
    if [ ! -f "$verdict" ]; then
        echo "wine-test: no probe verdict in $verdict (the probe test did not run)" >&2
        exit 1
    fi
    if [ "$(cat "$verdict")" != ok ]; then
        banner "SKIPPED: $name: Wine cannot run this build's programs on this machine ($(cat "$verdict"))"
        exit $skipped
    fi
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd "$(dirname "$program")" || exit 1

if [ "$kind" = gtest ]; then
    timeout "$timeout_seconds" "$wine_loader" "$name" "$@" >"$log" 2>&1 </dev/null
    status=$?
    ran=$(sed -n 's/^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -1)
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9][0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -1)
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -1)
    if [ $status -eq 0 ] && [ -n "$ran" ] && [ "$ran" -gt 0 ] && [ -n "$passed" ] &&
        [ $((passed + ${skipped:-0})) -eq "$ran" ] && [ "$passed" -gt 0 ] && ! grep -q '^\[  FAILED  \]' "$log"; then
        echo "PASS    $name: $ran tests${skipped:+, $skipped skipped}"
        # A skipped test says why, and the reason is shown here, not only in the log.
        [ -n "$skipped" ] && grep -E -B2 '^\[  SKIPPED \] [A-Za-z]' "$log" | sed 's/^/        /'
        exit 0
    fi
    echo "FAIL    $name: exit status $status, ${ran:-no} tests run, ${passed:-none} passed"
    grep -E '^\[  FAILED  \]|Failure|Expected|Which is|actual|error' "$log" | head -40 | sed 's/^/        /'
else
    # Qt's offscreen platform finds fonts on Windows only in QT_QPA_FONTDIR.
    fonts=${QT_QPA_FONTDIR:-}
    if [ -n "$fonts" ] && [ ! -d "${fonts#Z:}" ]; then
        echo "FAIL    $name: the fonts folder ${fonts#Z:} is missing (fonts-dejavu-core)"
        exit 1
    fi
    # The QtTest log goes to a file: under Wine a statically linked program's standard output does not
    # reach a pipe. What the program prints besides (a crash, Wine's own complaints) follows it.
    output=$(mktemp)
    timeout "$timeout_seconds" "$wine_loader" "$name" -o "Z:$log,txt" "$@" >"$output" 2>&1 </dev/null
    status=$?
    cat "$output" >>"$log"
    rm -f "$output"
    totals=$(grep -E '^Totals: [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
    passed=$(sed -n 's/^Totals: \([0-9]*\) passed.*/\1/p' <<<"$totals")
    failed=$(sed -n 's/^Totals: [0-9]* passed, \([0-9]*\) failed.*/\1/p' <<<"$totals")
    skips=$(sed -n 's/.* \([0-9]*\) skipped.*/\1/p' <<<"$totals")
    if [ $status -eq 0 ] && [ -n "$totals" ] && [ "$passed" -gt 0 ] && [ "$failed" = 0 ]; then
        echo "PASS    $name: $passed passed${skips:+, $skips skipped}"
        grep -E '^SKIP' "$log" | sed 's/^/        /'
        exit 0
    fi
    echo "FAIL    $name: exit status $status, ${totals:-no QtTest summary}"
    grep -E -A3 '^FAIL!|^QFATAL|^QWARN' "$log" | head -60 | sed 's/^/        /'
fi
[ $status -eq 124 ] && echo "        (ended after $timeout_seconds s: KYRTESSRA_TEST_TIMEOUT)"
[ -s "$log" ] || echo "        (no output at all: the program did not really run)"
exit 1
