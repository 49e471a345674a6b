#!/usr/bin/env bash
# scripts/screenshot.sh on the built dialog, as the docs' picture is made: it ends with the
# program's exit code 0 (closed with Esc), and writes a PNG of the whole window, which shows the
# letter (many colours, not an empty or black window).
#
#   tests/scripts/screenshot_test.sh SCREENSHOT_SCRIPT DIALOG
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SCREENSHOT_SCRIPT DIALOG" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$1" "$2" "$work/dialog.png"
size=$(identify -format '%m %w %h %k' "$work/dialog.png")
read -r format width height colours <<<"$size"
echo "picture: $format, $width x $height, $colours colours"
[ "$format" = PNG ] || { echo "not a PNG: $size" >&2; exit 1; }
if [ "$width" -lt 400 ] || [ "$height" -lt 300 ]; then
    echo "smaller than the dialog: $width x $height" >&2
    exit 1
fi
[ "$colours" -gt 50 ] || { echo "only $colours colours: the window was not painted" >&2; exit 1; }
