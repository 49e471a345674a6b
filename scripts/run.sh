#!/usr/bin/env bash
# Installs what is missing for running (not the test tools: scripts/install-deps.sh run), builds
# the dialog (Release, without the tests) into build/ and runs it.
# Without a display the dialog opens on a virtual one (Xvfb): a screenshot goes to
# build/kyrtessra-screenshot.png, its path is printed, and the program is closed with Esc.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
program="$build/source/dialog/kyrtessra"
screenshot="$build/kyrtessra-screenshot.png"

bash "$root/scripts/install-deps.sh" run
echo "== Configuring $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYRTESSRA_WITH_TESTS=OFF
echo "== Building the dialog (target kyrtessra)"
cmake --build "$build" --parallel "$(nproc)" --target kyrtessra
echo "== Starting $program"

if [ -n "${DISPLAY:-}" ]; then
    exec "$program"
fi

work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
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
export QT_QPA_PLATFORM=xcb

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
    echo "KYR Tessra ended without showing its dialog (exit code $status)." >&2
    exit "$status"
fi

# Let the dialog paint itself before taking the picture.
sleep 1
import -window root "$screenshot"
echo "Screenshot: $screenshot"

for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Escape 2>/dev/null || true
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    echo "KYR Tessra did not close on Esc." >&2
    kill "$pid"
fi
status=0
wait "$pid" || status=$?
echo "KYR Tessra closed with exit code $status."
exit "$status"
