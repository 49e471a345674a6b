#!/usr/bin/env bash
# The installed programs, not the build tree: builds the two .deb packages with CPack (Debian's
# hardening flags), checks them and lintian's verdict. Installs the headless kyrtessra-report alone
# (its dependencies must hold no graphical library), runs it as an unprivileged user and purges it.
# Installs an older kyrtessra that still held the companion, then both packages over it (Replaces and
# Breaks, the edited settings file kept). Starts the dialog through its PATH link on a virtual
# display and runs kyrtessra-report with no display, compares their letters, with the shipped
# settings file and with an edited one, and purges both. Needs root (CI runs as root).
#
#   scripts/test-package.sh
set -euo pipefail
umask 022

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
package=kyrtessra
report_package=kyrtessra-report
private=/usr/lib/kyrtessra
conffile=/etc/kyrtessra/KyrTessra.tcf
app_id=org.kyrtessra.KyrTessra

work="$(mktemp -d)"
chmod 700 "$work"
server=""
dialog=""
cleanup() {
    [ -n "$dialog" ] && kill "$dialog" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "test-package: $*" >&2
    exit 1
}

installed() {
    [ "$(dpkg-query -W -f='${Status}' "${1:-$package}" 2>/dev/null)" = "install ok installed" ]
}

# Purges the dialog's package before the companion's, which it depends on.
purge_all() {
    local name
    for name in "$package" "$report_package"; do
        if dpkg-query -W "$name" >/dev/null 2>&1; then dpkg --purge "$name" >/dev/null; fi
    done
}

# Prints the first line where two files differ and fails when they do.
same_files() {
    local expected=$1 actual=$2 what=$3
    if ! cmp -s "$expected" "$actual"; then
        echo "--- $what: $expected against $actual" >&2
        diff -u "$expected" "$actual" | head -n 20 >&2 || true
        fail "$what differ"
    fi
}

build_package() {
    local ccache=()
    if command -v ccache >/dev/null; then
        ccache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
          -DKYRTESSRA_HARDENING=ON -DKYRTESSRA_WITH_TESTS=OFF -DKYRTESSRA_WERROR=ON "${ccache[@]}" \
          >/dev/null || return 1
    cmake --build "$build" -j"$(nproc)" || return 1
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB) || return 1
}

# A package's fields, its hardened and stripped program, and lintian without errors.
check_package() {
    local deb=$1 program=$2 version depends name
    name=$(dpkg-deb -f "$deb" Package) || return 1
    version=$(dpkg-deb -f "$deb" Version) || return 1
    [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name: version '$version' lacks its four parts"
    [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "$name: section is not utils"
    depends=$(dpkg-deb -f "$deb" Depends) || return 1
    [[ $(dpkg-deb -f "$deb" Homepage) == https://* ]] || fail "$name has no Homepage"
    [[ $depends == *libqt5core5a* ]] || fail "$name: Depends lacks the Qt libraries (shlibdeps did not run?): '$depends'"
    if [ "$name" = "$report_package" ]; then
        [ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)" = "$conffile" ] \
            || fail "$name: the conffiles list is not $conffile alone"
        # Headless: no graphical library, and the files it took over from kyrtessra say so. libxml2
        # is no X library: it reads the HTML of mail, with GMime.
        [[ $depends == *libgmime-3.0-0* && $depends == *libxml2* ]] \
            || fail "$name: Depends lacks GMime and libxml2, which kyrtessra-report reads mail with: '$depends'"
        if [[ $depends =~ libqt5(gui|widgets)|libx(11|cb|kb|ext|render|fixes|i[0-9])|libwayland|libgl(1|x|es|vnd) ]]; then
            fail "$name depends on a graphical library: '$depends'"
        fi
        [ "$(dpkg-deb -f "$deb" Replaces)" = "kyrtessra (<< $version)" ] \
            && [ "$(dpkg-deb -f "$deb" Breaks)" = "kyrtessra (<< $version)" ] \
            || fail "$name lacks Replaces and Breaks on the kyrtessra that held its files"
    else
        [[ $depends == *"$report_package (= $version)"* ]] || fail "$name does not depend on $report_package $version"
        # Qt's own texts in the user's language: standard buttons, the file dialog.
        [[ $(dpkg-deb -f "$deb" Recommends) == *qttranslations5-l10n* ]] || fail "$name: Recommends lacks qttranslations5-l10n"
        # E-mail needs xdg-open; the dialog runs without it.
        [[ $(dpkg-deb -f "$deb" Recommends) == *xdg-utils* ]] || fail "$name: Recommends lacks xdg-utils"
        [[ $depends != *xdg-utils* ]] || fail "$name: Depends names xdg-utils, which only E-mail needs: '$depends'"
        if dpkg-deb --ctrl-tarfile "$deb" | tar -tf - ./conffiles >/dev/null 2>&1; then
            fail "$name has conffiles: the settings file is $report_package's"
        fi
    fi

    rm -rf "$work/unpacked"
    dpkg-deb -x "$deb" "$work/unpacked" || return 1
    [ -f "$work/unpacked/usr/share/doc/$name/copyright" ] || fail "$name has no copyright file"
    [ -f "$work/unpacked/usr/share/doc/$name/changelog.gz" ] || fail "$name has no changelog"
    local other=kyrtessra-report
    [ "$program" = kyrtessra-report ] && other=kyrtessra
    [ ! -e "$work/unpacked$private/$other" ] || fail "$name also holds $other"
    {
        local file="$work/unpacked$private/$program"
        [ -f "$file" ] || fail "the package lacks $private/$program"
        # Whole outputs first: with pipefail, grep -q ending early would fail the pipe.
        local kind dynamic headers symbols
        kind=$(file -b "$file") && dynamic=$(readelf -d "$file") && headers=$(readelf -lW "$file") \
            && symbols=$(readelf --dyn-syms -W "$file") || return 1
        [[ $kind == *", stripped"* ]] || fail "$program is not stripped"
        [[ $dynamic == *BIND_NOW* ]] || fail "$program is not linked with -z now"
        [[ $headers == *GNU_RELRO* ]] || fail "$program has no RELRO segment"
        [[ $symbols == *__stack_chk_fail* ]] || fail "$program lacks the stack protector"
        [ -f "$work/unpacked/usr/share/man/man1/$program.1.gz" ] || fail "no man page for $program"
    }
    grep -q -- '-D_FORTIFY_SOURCE=' "$build/compile_commands.json" || fail "the build lacks _FORTIFY_SOURCE"

    # Every tag, down to the pedantic and experimental ones; only errors fail the stage.
    local status=0
    lintian --display-info --display-experimental --pedantic "$deb" >"$work/lintian.txt" 2>&1 || status=$?
    echo "lintian on $name (exit code $status):"
    grep -v '^running with root privileges' "$work/lintian.txt" || true
    if [ "$status" -ne 0 ] || grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi
}

# The installed layout, its links, and the desktop files as installed.
check_installed() {
    local version=$1 link
    [ "$(command -v kyrtessra)" = /usr/bin/kyrtessra ] || fail "kyrtessra is not on PATH as /usr/bin/kyrtessra"
    [ "$(command -v kyrtessra-report)" = /usr/bin/kyrtessra-report ] || fail "kyrtessra-report is not on PATH"
    for link in kyrtessra kyrtessra-report; do
        [ "$(readlink /usr/bin/$link)" = "../lib/kyrtessra/$link" ] || fail "/usr/bin/$link is not a relative link"
    done
    [ "$(readlink $private/KyrTessra.tcf)" = "$conffile" ] || fail "$private/KyrTessra.tcf does not link to $conffile"
    if grep -qvE '^(#|$)' "$conffile"; then fail "$conffile holds a line that is not a comment"; fi
    desktop-file-validate "/usr/share/applications/$app_id.desktop" || return 1
    appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || return 1
    grep -q "<release version=\"$version\"" "/usr/share/metainfo/$app_id.metainfo.xml" \
        || fail "the metainfo's release is not the package version $version"
    grep -qF "<url type=\"homepage\">$(dpkg-query -W -f='${Homepage}' "$package")</url>" \
        "/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo's homepage is not the package's"
    check_icons || return 1
    check_man_pages || return 1
}

# Every hicolor size drawn from the SVG at its own size (a picture scaled up from a smaller one
# would come back the same from that size), and the SVG as the scalable icon.
check_icons() {
    local size icon kind blocks
    for size in 16 22 24 32 48 64 128 256; do
        icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        [ -f "$icon" ] || fail "no ${size}x${size} icon"
        kind=$(file -b "$icon")
        [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "$icon is '$kind'"
    done
    icon=/usr/share/icons/hicolor/256x256/apps/$app_id.png
    blocks=$(convert "$icon" -filter Point -resize 32x32 -filter Point -resize 256x256 png:- |
        compare -metric AE "$icon" - null: 2>&1) || true
    [ "${blocks%% *}" -gt 1000 ] 2>/dev/null || fail "the 256x256 icon is a 32x32 picture scaled up ($blocks pixels differ)"
    icon=/usr/share/icons/hicolor/scalable/apps/$app_id.svg
    [ -f "$icon" ] || fail "no scalable icon"
    [[ $(file -b "$icon") == SVG* ]] || fail "$icon is '$(file -b "$icon")'"
}

# The man pages name the products file, and every file of this package that they name is installed.
check_man_pages() {
    local program text path
    for program in kyrtessra kyrtessra-report; do
        text=$(MANWIDTH=200 man -l "/usr/share/man/man1/$program.1.gz" 2>/dev/null | col -b) || return 1
        [[ $text == *'$XDG_DATA_DIRS/Varnel Shared/VarnelProducts.xml'* ]] \
            || fail "$program(1) does not say where the products file is read from"
        if grep -qE '(^|[^/])docs/' <<<"$text"; then fail "$program(1) points into the source tree's docs/"; fi
        while read -r path; do
            [ -e "$path" ] || fail "$program(1) names $path, which the package does not install"
        done < <(grep -oE "/usr/(share/doc|lib)/kyrtessra[^ ,;)]*" <<<"$text" | sed 's/[.]$//' | sort -u)
    done
}

start_display() {
    # Xvfb picks a free display itself and writes its number once it accepts clients.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
    server=$!
    until [ -s "$work/display" ]; do
        kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
        sleep 0.1
    done
    display=":$(head -n 1 "$work/display")"
}

# Starts the installed dialog through its PATH link, waits for its window, copies the letter from
# the text box (which has the focus) through the clipboard into $1, and closes it with Esc.
dialog_letter() {
    local out=$1 window="" status=0 started
    started=$(date +%s%N)
    (cd "$work" && exec env DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" kyrtessra) \
        >"$work/dialog.log" 2>&1 &
    dialog=$!
    for _ in $(seq 1 300); do
        kill -0 "$dialog" 2>/dev/null || break
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^KYRTessra$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        wait "$dialog" || status=$?
        dialog=""
        cat "$work/dialog.log" >&2
        fail "the installed dialog showed no window (exit code $status)"
    fi
    echo "The installed dialog's window appeared after $(( ($(date +%s%N) - started) / 1000000 )) ms."
    check_window_class "$window" || return 1

    rm -f "$out"
    for _ in $(seq 1 20); do
        DISPLAY=$display xdotool windowfocus --sync "$window" key ctrl+a ctrl+c 2>/dev/null || true
        if DISPLAY=$display xclip -selection clipboard -o >"$out" 2>/dev/null && [ -s "$out" ]; then break; fi
        sleep 0.5
    done
    [ -s "$out" ] || fail "could not copy the letter from the dialog"

    for _ in $(seq 1 20); do
        kill -0 "$dialog" 2>/dev/null || break
        DISPLAY=$display xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
        sleep 0.5
    done
    status=0
    wait "$dialog" || status=$?
    dialog=""
    [ "$status" -eq 0 ] || { cat "$work/dialog.log" >&2; fail "the dialog closed with exit code $status"; }
}

# The window's class is the one the desktop entry names, so the desktop shows the entry's icon.
check_window_class() {
    local window=$1 class expected
    expected=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
    [ -n "$expected" ] || fail "the desktop entry names no window class"
    class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
    [ "$class" = "$expected" ] || fail "window class '$class', the desktop entry says '$expected'"
}

# kyrtessra-report with no display at all: stdout into $1, --output into $2, --json into $3.
report_letters() {
    local plain=$1 saved=$2 json=$3 started
    started=$(date +%s%N)
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kyrtessra-report) >"$plain" \
        || fail "kyrtessra-report ended with $?"
    echo "The installed kyrtessra-report printed its letter after $(( ($(date +%s%N) - started) / 1000000 )) ms."
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kyrtessra-report --output "$saved") \
        || fail "kyrtessra-report --output ended with $?"
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kyrtessra-report --json) >"$json" \
        || fail "kyrtessra-report --json ended with $?"
}

# The dialog's letter ($1, as copied) against the companion's three outputs. Standard output ends the
# letter with a line feed only where the letter lacks one; a saved letter always gets a final line end.
compare_letters() {
    local dialog=$1 plain=$2 saved=$3
    { cat "$dialog"; printf '\n'; } | sed 's/$/\r/' >"$dialog.crlf"
    [ -z "$(tail -c1 "$dialog")" ] || printf '\n' >>"$dialog"
    same_files "$dialog" "$plain" "the dialog's and kyrtessra-report's letters"
    same_files "$dialog.crlf" "$saved" "the letter with CR LF and kyrtessra-report --output"
}

# Every value of --json appears in the letter, on the line that names it.
check_json() {
    local json=$1 letter=$2 label key value line selector long short name version error
    jq -e 'type == "object"' "$json" >/dev/null || fail "--json is not one JSON object"
    while IFS=$'\t' read -r label key; do
        if ! value=$(jq -er "$key" "$json"); then
            # The addresses are null where the letter says it does not know them.
            [[ $key == .ipv? ]] && grep -qxF "Unknown IP address." "$letter" && continue
            fail "--json has no value at $key"
        fi
        line=$(grep -F -- "$label" "$letter") || fail "the letter has no '$label' line"
        [[ $line == *"$value"* ]] || fail "the letter's line '$line' lacks $key '$value'"
    done <<'EOF_KEYS'
Host name	.hostName
MAC  address	.macAddress
IPv4 address	.ipv4
IPv6 address	.ipv6
Operating system name	.operatingSystem.name
Operating system version	.operatingSystem.version
Operating system architecture	.operatingSystem.architecture
Application name	.application.name
Application version	.application.version
EOF_KEYS
    [ "$(jq '.identification | length' "$json")" -eq 3 ] || fail "--json lacks an identification item"
    while IFS=$'\t' read -r selector long short; do
        line=$(grep -F -- "($selector)" "$letter") || fail "the letter lacks selector '$selector'"
        [[ $line == *"$long"*"$short"* ]] || fail "the letter's line '$line' lacks the codes '$long' '$short'"
    done < <(jq -r '.identification[] | [.selector, .longCode, .shortCode] | @tsv' "$json")
    while IFS=$'\t' read -r name version; do
        grep -qxF -- "$name $version" "$letter" || fail "the letter lacks the product '$name $version'"
    done < <(jq -r '.products[] | [.name, .version] | @tsv' "$json")
    error=$(jq -r '.productsError // empty' "$json")
    if [ -n "$error" ]; then
        grep -qF -- "$error" "$letter" || fail "the letter lacks the products error '$error'"
    fi
}

# Every file the package installed is gone; folders that remain belong to other packages.
check_purged() {
    local listed=$1 name=${2:-$package} path
    if installed "$name"; then
        fail "$name is still installed"
    fi
    while read -r path; do
        [ "$path" = /. ] && continue
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            dpkg -S "$path" >/dev/null 2>&1 || fail "folder $path remains and belongs to no package"
        elif [ -e "$path" ] || [ -L "$path" ]; then
            fail "$path remains after the purge"
        fi
    done <"$listed"
    [ ! -e /etc/kyrtessra ] || fail "/etc/kyrtessra remains after the purge"
}

# The headless package alone: no graphical library among everything it needs, run by a user without
# privileges and without a display, purged again.
headless_alone() {
    local deb=$1 closure
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || return 1
    installed "$report_package" || fail "$report_package did not install"
    if installed "$package" || [ -e /usr/bin/kyrtessra ]; then fail "$report_package alone brought the dialog"; fi
    dpkg -L "$report_package" | sort >"$work/report-files"
    # Everything it needs, as apt resolves it; this machine has the graphical libraries for the
    # build, so what is installed proves nothing.
    closure=$(python3 "$root/scripts/apt-closure.py" "$report_package") || return 1
    # The walk itself sees graphical libraries where there are some.
    python3 "$root/scripts/apt-closure.py" libxext6 | grep -qx libx11-6 \
        || fail "the dependency walk does not find libx11-6 below libxext6"
    if grep -qE '^(libqt5gui5|libqt5widgets5|libqt5gui5-gles|libx11-6|libxcb1|libwayland-client0|libgl1)$' <<<"$closure"; then
        fail "$report_package needs a graphical library: $(grep -E '^lib(qt5gui|qt5widgets|x11|xcb1|wayland|gl1)' <<<"$closure" | sort -u | tr '\n' ' ')"
    fi
    echo "$report_package needs $(grep -c '^[a-z]' <<<"$closure") packages, none of them graphical."
    [ "$(readlink /usr/bin/kyrtessra-report)" = ../lib/kyrtessra/kyrtessra-report ] || fail "/usr/bin/kyrtessra-report is not its link"
    [ "$(readlink $private/KyrTessra.tcf)" = "$conffile" ] || fail "$private/KyrTessra.tcf does not link to $conffile"
    # Root is not needed: the user nobody, no display, no home.
    (cd "$work" && env -i PATH=/usr/bin:/bin setpriv --reuid=nobody --regid=nogroup --clear-groups \
        kyrtessra-report --json) >"$work/headless.json" 2>"$work/headless.err" \
        || { cat "$work/headless.err" >&2; fail "kyrtessra-report as nobody ended with an error"; }
    (cd "$work" && env -i PATH=/usr/bin:/bin setpriv --reuid=nobody --regid=nogroup --clear-groups \
        kyrtessra-report) >"$work/headless.txt" || fail "kyrtessra-report's letter as nobody ended with an error"
    check_json "$work/headless.json" "$work/headless.txt"
    # A mail file, read through the mail reader installed beside the program.
    [ -f "$private/kyrtessra-mail.so" ] || fail "$private/kyrtessra-mail.so, the mail reader, is not installed"
    (cd "$work" && env -i PATH=/usr/bin:/bin setpriv --reuid=nobody --regid=nogroup --clear-groups \
        kyrtessra-report --read -) <"$root/tests/data/mail/quoted-printable.eml" >"$work/mail.txt" 2>"$work/mail.err" \
        || { cat "$work/mail.err" >&2; fail "kyrtessra-report --read of a mail file as nobody ended with an error"; }
    grep -q 'WS-QP' "$work/mail.txt" || fail "kyrtessra-report --read did not read the letter in the mail: $(head -c 300 "$work/mail.txt")"
    dpkg --purge "$report_package" >/dev/null || return 1
    check_purged "$work/report-files" "$report_package"
}

# An older kyrtessra that held kyrtessra-report and the settings file itself, made from the two new
# packages, with the settings file edited; then both new packages over it. Without Replaces and
# Breaks, dpkg refuses to overwrite the older package's files.
upgrade_from_one_package() {
    local dialog_deb=$1 report_deb=$2 old="$work/old"
    rm -rf "$old"
    dpkg-deb -R "$dialog_deb" "$old" && dpkg-deb -x "$report_deb" "$old" || return 1
    dpkg-deb --ctrl-tarfile "$report_deb" | tar -xOf - ./conffiles >"$old/DEBIAN/conffiles"
    sed -i -e 's/^Version: .*/Version: 0.9.0.0/' -e '/^Depends:/s/kyrtessra-report (= [^)]*), //' "$old/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$old" "$work/kyrtessra_0.9.0.0.deb" >/dev/null || return 1
    dpkg -i "$work/kyrtessra_0.9.0.0.deb" >/dev/null || fail "the older single package did not install"
    printf '# edited\nFULLMODE=1\n' >>"$conffile"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o Dpkg::Options::=--force-confold \
        "$report_deb" "$dialog_deb" >"$work/upgrade.log" 2>&1 \
        || { cat "$work/upgrade.log" >&2; fail "the two packages did not install over the older single one"; }
    [ "$(dpkg-query -W -f='${Version}' "$package")" = "$version" ] || fail "$package was not upgraded"
    [ "$(dpkg -S "$private/kyrtessra-report" | cut -d: -f1)" = "$report_package" ] \
        || fail "$private/kyrtessra-report is not $report_package's after the upgrade"
    [ "$(dpkg -S "$conffile" | cut -d: -f1)" = "$report_package" ] || fail "$conffile is not $report_package's"
    grep -qx '# edited' "$conffile" || fail "the edited $conffile was not kept"
    purge_all
    [ ! -e "$conffile" ] || fail "$conffile remains after the purge"
}

[ "$(id -u)" -eq 0 ] || fail "needs root, to install the packages"
if installed "$package" || installed "$report_package"; then
    echo "Purging the packages installed before."
fi
purge_all

start=$SECONDS
echo "--- building the packages"
build_package
deb=$(ls "$build"/${package}_*.deb)
report_deb=$(ls "$build"/${report_package}_*.deb)
version=$(dpkg-deb -f "$deb" Version)
for checked in "$report_deb:kyrtessra-report" "$deb:kyrtessra"; do
    echo "--- checking ${checked%:*}"
    check_package "${checked%:*}" "${checked##*:}"
    dpkg-deb -c "${checked%:*}"
done

echo "--- installing $report_package alone, running it as nobody, purging it"
headless_alone "$report_deb"

echo "--- both packages over an older kyrtessra that held the companion"
upgrade_from_one_package "$deb" "$report_deb"

echo "--- installing both"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$report_deb" "$deb" >/dev/null
{ dpkg -L "$package"; dpkg -L "$report_package"; } | sort -u >"$work/files"
check_installed "$version"

echo "--- the installed dialog with no display"
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kyrtessra) >"$work/nodisplay.out" \
    2>"$work/nodisplay.err" || status=$?
[ "$status" -eq 255 ] || fail "the dialog with no display ended with $status, not 255"
if [ -s "$work/nodisplay.out" ] || [ "$(wc -l <"$work/nodisplay.err")" -ne 1 ] \
    || ! grep -q kyrtessra-report "$work/nodisplay.err"; then
    fail "the dialog with no display did not give its one line on standard error"
fi

start_display
echo "--- the installed programs with the shipped settings"
dialog_letter "$work/dialog-full.txt"
report_letters "$work/report-full.txt" "$work/saved-full.txt" "$work/report-full.json"
compare_letters "$work/dialog-full.txt" "$work/report-full.txt" "$work/saved-full.txt"
grep -q "^Application version *$version\$" "$work/report-full.txt" \
    || fail "the letter's application version is not the package version $version"
[ "$(kyrtessra-report --version | grep -oE '[0-9]+(\.[0-9]+){3}')" = "$version" ] \
    || fail "kyrtessra-report --version is not $version"
check_json "$work/report-full.json" "$work/report-full.txt"

echo "--- the installed programs with an edited settings file beside them"
printf 'FULLMODE=0\nDISK_ID=0\nMAC_ADDRESS=1\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=1\n' >"$private/KyrTessra.tcf"
dialog_letter "$work/dialog-short.txt"
report_letters "$work/report-short.txt" "$work/saved-short.txt" "$work/report-short.json"
compare_letters "$work/dialog-short.txt" "$work/report-short.txt" "$work/saved-short.txt"
if cmp -s "$work/report-full.txt" "$work/report-short.txt"; then fail "the edited settings file changed nothing"; fi
if grep -q '^Host name' "$work/report-short.txt"; then fail "the short letter still holds the host name"; fi

echo "--- purging"
purge_all
check_purged "$work/files"

echo "Package stage passed in $((SECONDS - start)) s: $(basename "$report_deb") and $(basename "$deb"), $(wc -l <"$work/files") paths installed and purged."
