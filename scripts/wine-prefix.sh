#!/usr/bin/env bash
# The one place that finds Wine and makes a Wine prefix, for the Windows tests (CTest's fixture,
# through this file's commands) and scripts/test-windows-program.sh (which sources it).
#
#   wine-prefix.sh make PREFIX      a fresh 64-bit prefix for programs without a display: Wine's
#                                   null graphics driver, its server left running
#   wine-prefix.sh stop PREFIX      ends every Wine process of the prefix (wineserver -k)
#
# Sourced, it defines wine_find (sets wine_loader and wineserver_bin), wine_prefix_make and
# wine_prefix_stop; the prefix is WINEPREFIX.

# The 64-bit loader by name: /usr/bin/wine picks the 32-bit one when wine32 is installed. A 64-bit
# prefix runs 32-bit programs too; the loader starts the 32-bit one for them itself.
wine_find() {
    wine_loader=""
    local candidate
    for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine_loader=$candidate
            break
        fi
    done
    wineserver_bin=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
    if [ -z "$wine_loader" ]; then
        echo "no 64-bit Wine loader found (install wine64)" >&2
        return 1
    fi
}

wine_prefix_stop() {
    "$wineserver_bin" -k >/dev/null 2>&1 || true
}

# wine_prefix_make [--display LOG]: a fresh prefix in WINEPREFIX. Without --display, for programs that
# have none: the null graphics driver and the server kept running. With it, Wine's X11 driver on
# DISPLAY, wineboot's output in LOG, and the first start waited out. Every output goes to a file or
# nowhere: a background process started with a pipe for its output would keep the pipe open, and
# whatever reads it (CTest, $(...)) would wait forever.
# shellcheck disable=SC2120
wine_prefix_make() {
    local log=/dev/null display=0
    if [ "${1:-}" = --display ]; then
        display=1
        log=$2
    fi
    export WINEARCH=win64
    wine_prefix_stop
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    if [ $display -eq 1 ]; then
        # Its status goes into the log too: a start refused at once leaves no output of its own. A
        # first start that fails gets one more in a prefix made anew, after its server has ended; the
        # log keeps both, and says so.
        local status attempt
        : >"$log"
        for attempt in 1 2; do
            status=0
            "$wine_loader" wineboot -i >>"$log" 2>&1 </dev/null || status=$?
            if [ $status -eq 0 ]; then
                "$wineserver_bin" -w
                [ $attempt -eq 1 ] || echo "wineboot -i succeeded on its second start" >>"$log"
                return 0
            fi
            echo "wineboot -i (start $attempt) ended with exit status $status (WINEPREFIX=$WINEPREFIX," \
                "DISPLAY=${DISPLAY:-}); the prefix held: $(ls -A "$WINEPREFIX" 2>/dev/null | tr '\n' ' ')" >>"$log"
            wine_prefix_stop
            "$wineserver_bin" -w >/dev/null 2>&1 || true
            rm -rf "$WINEPREFIX"
            mkdir -p "$WINEPREFIX"
        done
        return 1
    fi
    "$wineserver_bin" -p >/dev/null 2>&1 </dev/null
    "$wine_loader" wineboot -i >/dev/null 2>&1 </dev/null || return 1
    "$wine_loader" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null ||
        return 1
    # The desktop process that wineboot started still runs with the driver it found then; a restarted
    # server gives every program a desktop on the null driver (else a message box may never show).
    wine_prefix_stop
    "$wineserver_bin" -w >/dev/null 2>&1 || true
    "$wineserver_bin" -p >/dev/null 2>&1 </dev/null
    # The background processes again, started here with no output to hold.
    "$wine_loader" wineboot >/dev/null 2>&1 </dev/null
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    if [ $# -ne 2 ] || { [ "$1" != make ] && [ "$1" != stop ]; }; then
        echo "usage: $0 make|stop PREFIX" >&2
        exit 2
    fi
    wine_find || exit 1
    export WINEPREFIX=$2 WINEDEBUG=-all
    unset DISPLAY WAYLAND_DISPLAY WINEDLLOVERRIDES
    case $1 in
    make)
        if ! wine_prefix_make; then
            echo "wine-prefix: could not make a prefix in $WINEPREFIX" >&2
            wine_prefix_stop
            exit 1
        fi
        echo "wine-prefix: $WINEPREFIX is ready ($wine_loader)"
        ;;
    stop) wine_prefix_stop ;;
    esac
fi
