#!/usr/bin/env bash
# The source tree's rooms and what each may include; a file-level include circle; and that the
# dialog carries none of the support desk's code.
#
#   tests/include_rules.sh SOURCE-DIR DIALOG-PROGRAM COMPANION-PROGRAM
set -euo pipefail
source_dir=$1 dialog=$2 companion=$3
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each folder with the folders it may include from; a folder not listed here is a new room that
# needs a rule.
declare -A allowed=(
    [platform]="platform"
    [core]="core platform"
    [mail]="mail core platform"
    [desk]="desk mail core platform"
    [productlines]="productlines core platform"
    [report]="report desk mail core platform"
    [dialog]="dialog core platform"
)

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for folder_path in "$source_dir"/*/; do
    folder=$(basename "$folder_path")
    compgen -G "$folder_path*.[ch]*" >/dev/null || continue
    [ -n "${allowed[$folder]:-}" ] || { fail "source/$folder has no include rule"; continue; }
    for file in "$folder_path"*.h "$folder_path"*.cpp; do
        [ -e "$file" ] || continue
        name="$folder/$(basename "$file")"
        echo "$name $name" >>"$edges"
        while IFS= read -r included; do
            case $included in
            */*)
                room=${included%%/*}
                if [ -d "$source_dir/$room" ] && [[ " ${allowed[$folder]} " != *" $room "* ]]; then
                    fail "$name includes $included: source/$folder may include only ${allowed[$folder]}"
                fi
                [ -e "$source_dir/$included" ] && echo "$name $included" >>"$edges"
                ;;
            *)
                # Bare names are generated headers and the outside component's; a header of the
                # tree itself must say its folder.
                if compgen -G "$source_dir/*/$included" >/dev/null; then
                    fail "$name includes \"$included\" without its folder"
                fi
                ;;
            esac
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done
# tsort names the files of any circle it meets.
if ! tsort "$edges" >/dev/null 2>"$edges.err"; then
    fail "an include circle: $(tr '\n' ' ' <"$edges.err")"
fi
rm -f "$edges.err"

# A desk symbol in the companion shows the check can see one; none may be in the dialog.
desk_symbols='LetterReader|LetterComparison|CompareReport::|MatchReport::|ExplainReport::|CandidateCodes'
companion_symbols=$(nm -C --defined-only "$companion")
dialog_symbols=$(nm -C --defined-only "$dialog")
grep -qE "$desk_symbols" <<<"$companion_symbols" || fail "no desk code found in $companion"
if grep -qE "$desk_symbols" <<<"$dialog_symbols"; then
    fail "the dialog links the support desk's code: $(grep -E "$desk_symbols" <<<"$dialog_symbols" | head -3)"
fi

[ $failures -eq 0 ] || exit 1
echo "include rules hold"
