#!/usr/bin/env bash
# The committed translations are up to date and finished: scripts/update-translations.sh (lupdate) run
# on a copy of the sources changes no file, and no entry is unfinished. On a failure it says what to
# run and prints what lupdate would change.
#
#   tests/translations_current.sh CLONE
set -uo pipefail

root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

cp -r "$root/source" "$work/source"
mkdir -p "$work/share" "$work/scripts"
cp -r "$root/share/translations" "$work/share/translations"
cp "$root/scripts/update-translations.sh" "$work/scripts/"
if ! bash "$work/scripts/update-translations.sh" --root "$work" >"$work/lupdate.log" 2>&1; then
    cat "$work/lupdate.log"
    fail "lupdate did not run"
fi
for file in "$root"/share/translations/kyrtessra_*.ts; do
    name=${file##*/}
    if ! cmp -s "$file" "$work/share/translations/$name"; then
        fail "$name is out of date with the texts in source/: run scripts/update-translations.sh and translate"
        diff -u "$file" "$work/share/translations/$name" | head -40
    fi
    unfinished=$(grep -c 'type="unfinished"' "$file")
    [ "$unfinished" -eq 0 ] || fail "$name has $unfinished unfinished entries"
done
ls "$root"/share/translations/kyrtessra_*.ts >/dev/null 2>&1 || fail "no translations in $root/share/translations"
[ $failed -eq 0 ] && echo "every translation is up to date and finished"
exit $failed
