#!/usr/bin/env bash
# Checks a DLL's export table by name: exactly the given names, bare. On i686 stdcall functions carry
# @N decorations; exported so, GetProcAddress("MAPISendMail") would find nothing. Read from the file,
# so it holds even where the DLL's programs cannot run.
#
#   exports_test.sh OBJDUMP DLL NAME...
set -uo pipefail

[ $# -ge 3 ] || { echo "usage: $0 OBJDUMP DLL NAME..." >&2; exit 2; }
objdump=$1
dll=$2
shift 2

table=$("$objdump" -p "$dll") || { echo "FAIL    $objdump -p cannot read $dll"; exit 1; }
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
    awk '/^[[:space:]]+\[/ {print $NF}' | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
if [ "$exports" = "$expected" ]; then
    echo "PASS    $dll exports $expected"
    exit 0
fi
echo "FAIL    $dll exports '$exports', expected '$expected'"
exit 1
