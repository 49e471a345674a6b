#!/usr/bin/env bash
# Runs a test program in a process that cannot override file permissions, so the rows that need a
# refused permission (a mode-000 file, a mode-555 folder) run even when CI runs as root. Children
# inherit the restriction. Fails, never skips, when the restriction cannot be set up or does not hold.
# Builds stay outside it: only test programs run through here.
#
#   scripts/restricted.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

# Other users are refused by the permissions themselves.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi

caps=-dac_override,-dac_read_search,-fowner
restrict=(setpriv --inh-caps="$caps" --bounding-set="$caps")

# Proof that the restriction holds: a mode-000 file of our own cannot be read under it.
probe=$(mktemp)
chmod 000 "$probe"
if ! "${restrict[@]}" true; then
    rm -f "$probe"
    echo "restricted.sh: setpriv cannot drop the permission overrides (${restrict[*]})" >&2
    exit 1
fi
if "${restrict[@]}" cat "$probe" >/dev/null 2>&1; then
    rm -f "$probe"
    echo "restricted.sh: a mode-000 file is still readable under ${restrict[*]}" >&2
    exit 1
fi
rm -f "$probe"

exec "${restrict[@]}" "$@"
