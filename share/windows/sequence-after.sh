#!/usr/bin/env bash
# Moves custom action ACTION of an MSI's InstallExecuteSequence to just after action AFTER (AFTER's
# sequence number plus one). wixl 0.101 appends every custom action after InstallFinalize, whatever
# its After attribute says, where a property it sets comes too late for the actions that read it.
#
#   sequence-after.sh MSI ACTION AFTER
set -euo pipefail

die() {
    echo "sequence-after: $*" >&2
    exit 1
}
[ $# -eq 3 ] || die "usage: sequence-after.sh MSI ACTION AFTER"
msi=$1
action=$2
after=$3

# The table's rows after its three header lines: action, condition, sequence number.
sequence() {
    msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | tail -n +4
}
number_of() {
    sequence | awk -F '\t' -v a="$1" '$1 == a {print $3}'
}

rows=$(sequence) || die "$msi: no InstallExecuteSequence (msiinfo export)"
[ -n "$(number_of "$action")" ] || die "$msi: no action $action in InstallExecuteSequence"
base=$(number_of "$after")
[ -n "$base" ] || die "$msi: no action $after in InstallExecuteSequence"
target=$((base + 1))
taken=$(awk -F '\t' -v a="$action" -v n="$target" '$1 != a && $3 == n {print $1}' <<<"$rows")
[ -z "$taken" ] || die "$msi: sequence number $target after $after is taken by $taken"

msibuild "$msi" -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = $target WHERE \`Action\` = '$action'" ||
    die "$msi: msibuild could not move $action"
[ "$(number_of "$action")" = "$target" ] || die "$msi: $action is not at $target after msibuild"
