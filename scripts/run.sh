#!/usr/bin/env bash
# Installs what is missing for running (not the test tools: scripts/install-deps.sh run), builds
# the dialog (Release, without the tests) into build/ and runs it.
# Without a display the dialog opens on a virtual one (Xvfb, scripts/screenshot.sh): a screenshot
# goes to build/kyrtessra-screenshot.png, its path is printed, and the program is closed with Esc.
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

# No display: a picture of the dialog on a virtual one (scripts/screenshot.sh), then Esc.
exec bash "$root/scripts/screenshot.sh" "$program" "$screenshot"
