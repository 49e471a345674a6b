#!/usr/bin/env bash
# A picture of the real dialog: starts the built program on a virtual display of its own (Xvfb,
# 96 DPI, so the picture does not depend on the desktop it is made on), waits until the window has
# painted its letter, writes the window's picture as PNG, and closes the program with Esc. The
# program runs as it would for a user, on this machine's facts and the settings beside it.
#
#   scripts/screenshot.sh [PROGRAM [OUTPUT]]   default: build/source/dialog/kyrtessra and
#                                              build/kyrtessra-screenshot.png
#
# scripts/run.sh calls it where there is no display; docs/kyrtessra-dialog.png was made by it, as
#   scripts/screenshot.sh build/source/dialog/kyrtessra docs/kyrtessra-dialog.png
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program=$(realpath -m "${1:-$root/build/source/dialog/kyrtessra}")
output=$(realpath -m "${2:-$root/build/kyrtessra-screenshot.png}")
[ -x "$program" ] || { echo "screenshot: $program is not a built program" >&2; exit 1; }

work="$(mktemp -d)"
server=""
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -dpi 96 -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

(cd "$work" && exec "$program") &
pid=$!

window=""
while kill -0 "$pid" 2>/dev/null; do
    window="$(xdotool search --onlyvisible --name '^KYRTessra$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    status=0
    wait "$pid" || status=$?
    pid=""
    echo "KYR Tessra ended without showing its dialog (exit code $status)." >&2
    exit "$status"
fi

# The letter goes into the text box after the first paint: the picture is taken once two in a
# row, a fifth of a second apart, are the same (at most 30 s).
previous=""
for _ in $(seq 1 150); do
    import -window "$window" "$work/shot.png" 2>/dev/null || true
    current=$(identify -format '%#' "$work/shot.png" 2>/dev/null || true)
    [ -n "$current" ] && [ "$current" = "$previous" ] && break
    previous=$current
    sleep 0.2
done
[ -s "$work/shot.png" ] || { echo "screenshot: no picture of the window" >&2; exit 1; }
mkdir -p "$(dirname "$output")"
convert "$work/shot.png" -strip -define png:compression-level=9 "$output"
echo "Screenshot: $output ($(identify -format '%wx%h' "$output"))"

for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
    sleep 0.5
done
status=0
if kill -0 "$pid" 2>/dev/null; then
    echo "KYR Tessra did not close on Esc." >&2
    kill "$pid"
    status=1
fi
wait "$pid" || status=$?
pid=""
exit "$status"
