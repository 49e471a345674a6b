#!/usr/bin/env bash
# Brings the translations in share/translations up to date with the texts of source/ (lupdate): new
# and changed texts come out unfinished, for a translator to fill in (Qt Linguist, or the .ts file by
# hand), texts no longer used go. Translations of unchanged texts are kept. A new language is a new
# file kyrtessra_LANGUAGE.ts (Qt's name: de, pt_BR, zh_CN), made by running this with its name; the
# build finds it. kyrtessra_en.ts is English, the source language: it takes plural forms only.
#
#   update-translations.sh [--root CLONE] [LANGUAGE...]   CLONE: default this one
#
# The test translations_current runs it on a copy of the sources and fails when a committed
# file differs from what it writes, or has an unfinished entry.
# Environment: LUPDATE (default Qt 5's lupdate, Debian's qttools5-dev-tools).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = --root ]; then
    root=$2
    shift 2
fi
lupdate=${LUPDATE:-/usr/lib/qt5/bin/lupdate}
[ -x "$lupdate" ] || { echo "update-translations: no lupdate at $lupdate (install qttools5-dev-tools)" >&2; exit 1; }

cd "$root"
files=()
for language in "$@"; do
    files+=("share/translations/kyrtessra_$language.ts")
done
for file in share/translations/kyrtessra_*.ts; do
    [ -e "$file" ] && files+=("$file")
done
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)

# No source locations: a line moved in the code leaves the files as they are.
options=(-silent -locations none -no-obsolete -extensions cpp,h,ui)
for file in "${files[@]}"; do
    language=${file##*/kyrtessra_}
    language=${language%.ts}
    if [ "$language" = en ]; then
        "$lupdate" "${options[@]}" -pluralonly -source-language en -target-language en source -ts "$file"
    else
        "$lupdate" "${options[@]}" -source-language en -target-language "$language" source -ts "$file"
    fi
done
