#!/usr/bin/env bash
# The Windows programs as a user meets them: the installer under Wine (64-bit loader) in a prefix of
# its own, on Wine's X11 driver and a virtual display (Xvfb).
#
#   1. msiexec /i /qn installs both programs into "C:\Program Files\KYR Tessra" with a Start-menu
#      shortcut and an uninstall entry carrying the project version, and no settings file; the
#      installed kyrtessra-report.exe prints the letter; msiexec /x /qn then leaves the prefix as it
#      was before (files and exported registry; Windows Installer's own folder C:\windows\Installer
#      and its own empty keys aside).
#   2. Installed again, the installed KYRTessra.exe shows its window "KYRTessra"; its letter (copied
#      out of the text box through the clipboard) equals what kyrtessra-report.exe prints; Save
#      through the native Save dialog writes the letter with CR LF; E-mail reaches the recording
#      MAPI32.DLL in system32; Esc ends it with exit code 0. A screenshot is kept.
#   3. The installed kyrtessra-report.exe on a console window (a terminal from `script`, which Wine
#      makes the program's console) prints the letter, --json and a usage error with every character
#      as it is; redirected to a file, the letter is the same bytes as its --output file (the ANSI
#      code page) and --json is UTF-8.
#   4. The letter's two operating system lines and --json's, with the prefix set to Windows 7, 8.1,
#      10 and 11 in turn (Wine's presets, with the values real Windows 10 and 11 have).
#   5. Signed: both programs and the installer are built signed with a throwaway code-signing
#      certificate and checked by scripts/test-windows-signing.sh (they verify; one byte changed
#      does not; a PKCS#11 token signs too). The uninstall entry shows the publisher, help link and
#      contact of the build settings.
#   6. Upgrade and downgrade: the installer built again as the next version (third field plus one)
#      installs over this one, leaving one product in the uninstall entries and only the new
#      programs; this one installed over the next is refused with the downgrade message and changes
#      nothing in the prefix.
#   7. Both installed executables keep ASLR with high-entropy addresses and DEP in their PE headers,
#      and no section is both writable and executable.
#   8. The installed KYRTessra.exe with the display at 96, 120, 144 and 192 DPI (100 % to 200 %):
#      its window grows with the DPI, its letter through the clipboard is unchanged, and a
#      screenshot of each is kept (kyrtessra-wine-<DPI>dpi.png beside the installer).
#
# The products file holds a name outside ASCII. Builds the programs and the installer first with
# scripts/build-windows.sh (Qt for Windows too, once per machine), and the recording MAPI32.DLL in
# the Qt-free x86_64 cross build (build-win64, as scripts/test.sh's windows stage makes it). The
# prefix comes from scripts/wine-prefix.sh, as the CTest runs' prefixes do.
#
# Environment: KYRTESSRA_MSI (an installer to test instead of building one; 5 and 6 need the build
# and are then skipped), KYRTESSRA_WINQT_NEXT_BUILD_DIR (the next version's build folder, default
# build-winqt-next),
# KYRTESSRA_WIN64_BUILD_DIR (the Qt-free x86_64 build folder, default build-win64),
# KYRTESSRA_SCREENSHOT (default: kyrtessra-wine-screenshot.png in the installer's folder),
# KYRTESSRA_SCREENSHOT_DIR (the folder for the screenshots at each DPI, default the installer's).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build64=${KYRTESSRA_WIN64_BUILD_DIR:-$root/build-win64}
version=$(sed -n 's/^project(KyrTessra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

failed=0
note() { printf '%s\n' "$*"; }
pass() { note "PASS    $1"; }
fail() {
    failed=$((failed + 1))
    note "FAIL    $1"
}
# Ends the run at once: what follows needs this step.
die() {
    fail "$1"
    note "FAILED: Windows program: $failed failed"
    exit 1
}

# --- Signing: a throwaway certificate ---------------------------------------------------------------

# The builds below are signed with it, as a vendor's are with theirs; the key and its password live
# in a temporary folder only. Settings of the caller's own certificate are put aside.
signing=$(mktemp -d)
trap 'rm -rf "$signing"' EXIT
unset "${!KYRTESSRA_SIGN_@}"
if [ -z "${KYRTESSRA_MSI:-}" ]; then
    note "== Making a throwaway CA and code-signing certificate"
    bash "$root/scripts/test-windows-signing.sh" --make-ca "$signing" || die "making the throwaway CA"
    export KYRTESSRA_SIGN_PKCS12=$signing/signer.p12 KYRTESSRA_SIGN_PASSWORD_FILE=$signing/password
fi

# --- Build ------------------------------------------------------------------------------------------

msi=${KYRTESSRA_MSI:-}
if [ -z "$msi" ]; then
    note "== Building the Windows programs and the installer (scripts/build-windows.sh)"
    built=$(bash "$root/scripts/build-windows.sh") || die "scripts/build-windows.sh"
    printf '%s\n' "$built"
    msi=$(printf '%s\n' "$built" | grep '\.msi$' | tail -n 1)
fi
[ -f "$msi" ] || die "no installer at '$msi'"
msi=$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")
screenshot=${KYRTESSRA_SCREENSHOT:-$(dirname "$msi")/kyrtessra-wine-screenshot.png}
screenshot_dir=${KYRTESSRA_SCREENSHOT_DIR:-$(dirname "$msi")}

# The next version (third field plus one, the fields Windows Installer compares) in a build folder
# of its own, with other vendor values, which its uninstall entry must show.
IFS=. read -r v1 v2 v3 _ <<<"$version"
next_version=$v1.$v2.$((v3 + 1)).0
next_build=${KYRTESSRA_WINQT_NEXT_BUILD_DIR:-$root/build-winqt-next}
msi_next=""
if [ -z "${KYRTESSRA_MSI:-}" ]; then
    note "== Building version $next_version in $next_build"
    started=$SECONDS
    built_next=$(KYRTESSRA_WINQT_BUILD_DIR=$next_build bash "$root/scripts/build-windows.sh" \
        -DKYRTESSRA_VERSION_OVERRIDE="$next_version" -DKYRTESSRA_COMPANY_NAME="Example Software & Sons Ltd." \
        -DKYRTESSRA_SUPPORT_URL="https://support.example.org/kyr-tessra?from=msi&v=2" \
        -DKYRTESSRA_SUPPORT_EMAIL="desk+msi@example.org") || die "scripts/build-windows.sh at version $next_version"
    printf '%s\n' "$built_next"
    note "Version $next_version built in $((SECONDS - started)) s"
    # What each build hands out: the two programs and the installer.
    mapfile -t made < <(printf '%s\n' "$built" | grep -E '\.(exe|msi)$' | tail -n 3)
    mapfile -t made_next < <(printf '%s\n' "$built_next" | grep -E '\.(exe|msi)$' | tail -n 3)
    msi_next=${made_next[2]:-}
    [ -f "$msi_next" ] || die "no installer at '$msi_next'"

    note "== Code signing of what the builds hand out (scripts/test-windows-signing.sh)"
    url=$(sed -n 's/^KYRTESSRA_SUPPORT_URL:STRING=//p' "$(dirname "$msi")/CMakeCache.txt")
    url_next=$(sed -n 's/^KYRTESSRA_SUPPORT_URL:STRING=//p' "$(dirname "$msi_next")/CMakeCache.txt")
    signing_log=$(mktemp)
    if bash "$root/scripts/test-windows-signing.sh" --url "$url" "$signing" "${made[@]}" >"$signing_log" 2>&1; then
        grep -E '^(PASS|FAIL)' "$signing_log"
        pass "version $version: both programs and the installer are signed, verified and tamper-evident"
    else
        cat "$signing_log"
        fail "code signing of version $version (scripts/test-windows-signing.sh)"
    fi
    if bash "$root/scripts/test-windows-signing.sh" --url "$url_next" "$signing" "${made_next[@]}" \
        >"$signing_log" 2>&1; then
        pass "version $next_version: signed and verified too, with its own URL $url_next"
    else
        cat "$signing_log"
        fail "code signing of version $next_version (scripts/test-windows-signing.sh)"
    fi
    rm -f "$signing_log"
else
    note "SKIP    signing, upgrade and downgrade: they need this script's own builds, and KYRTESSRA_MSI names an installer"
fi

note "== Building the recording MAPI32.DLL in $build64"
mkdir -p "$build64"
if [ ! -f "$build64/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
        -DKYRTESSRA_WITH_QT=OFF -DCMAKE_BUILD_TYPE=Debug >"$build64/configure.log" 2>&1 ||
        die "configuring $build64 (see $build64/configure.log)"
fi
cmake --build "$build64" --target mapi32_recorder -j "${JOBS:-2}" >"$build64/recorder.log" 2>&1 ||
    die "building the recording MAPI32.DLL (see $build64/recorder.log)"
recorder=$build64/tests/MAPI32.DLL

# --- Wine and the display ---------------------------------------------------------------------------

# shellcheck source=scripts/wine-prefix.sh
source "$root/scripts/wine-prefix.sh"
wine_find || die "no 64-bit Wine loader found (install wine64)"
wine=$wine_loader
wineserver=$wineserver_bin

work=$(mktemp -d)
xvfb=""
dialog=""
cleanup() {
    [ -n "$dialog" ] && kill "$dialog" 2>/dev/null
    "$wineserver" -k >/dev/null 2>&1
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work" "$signing"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients. The screen holds
# the dialog at 200 %.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 2560x1600x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; die "Xvfb did not start"; }
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No menu entries on the host, no offers to install Mono or Gecko; the recording MAPI32.DLL in
# system32 is loaded instead of Wine's own.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;mapi32=n,b"
# Windows paths of Linux files: the prefix maps / to Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
drive_c=$WINEPREFIX/drive_c

note "== Preparing the Wine prefix $WINEPREFIX on display $DISPLAY"
wine_prefix_make --display "$work/wineboot.log" || { cat "$work/wineboot.log"; die "wineboot -i"; }
acp=$("$wine" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null |
    tr -d '\r' | awk '$1 == "ACP" {print $3}')
[ -n "$acp" ] || die "the prefix's ANSI code page could not be read"
note "The prefix's ANSI code page: $acp"

# The products file where the program looks on a 64-bit system: the 32-bit common program files
# folder.
products_dir="$drive_c/Program Files (x86)/Common Files/Varnel Shared"
mkdir -p "$products_dir"
product_name="Prüfstand Übersicht"
cat >"$products_dir/VarnelProducts.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<VarnelProducts>
  <Product displayName="$product_name" version="2.1"/>
  <Product displayName="Tessra Server" version="7.0 SP1"/>
</VarnelProducts>
EOF
cp "$recorder" "$drive_c/windows/system32/mapi32.dll" || die "installing the recording MAPI32.DLL"

# --- Snapshots --------------------------------------------------------------------------------------

# Every file and folder in drive C but Windows Installer's own folder.
snapshot_files() {
    (cd "$drive_c" && find . -path ./windows/Installer -prune -o -print) | LC_ALL=C sort >"$1"
}

# The exported registry as sorted records: "K<TAB>key" a key, "V<TAB>key<TAB>value" a value (values
# continued over lines joined). Left out: the device and display state Wine rebuilds at every start.
snapshot_registry() {
    timeout 120 "$wineserver" -w
    timeout 300 "$wine" regedit /E "$(winpath "$1.reg")" >/dev/null 2>&1 || return 1
    iconv -f UTF-16 -t UTF-8 "$1.reg" | tr -d '\r' | awk '
        {
            line = $0
            while (line ~ /\\$/ && (getline more) > 0) {
                sub(/\\$/, "", line)
                sub(/^[ \t]+/, "", more)
                line = line more
            }
            if (line ~ /^\[.*\]$/) {
                key = substr(line, 2, length(line) - 2)
                skip = key ~ /^HKEY_LOCAL_MACHINE\\Hardware(\\|$)/ ||
                    key ~ /^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\(Class|DeviceClasses|Video|ServiceCurrent)(\\|$)/ ||
                    key ~ /^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles(\\|$)/ ||
                    key ~ /\\Software\\Wine\\Temporary System Parameters(\\|$)/
                if (!skip) print "K\t" key
            } else if (!skip && line ~ /^(@|")/) {
                print "V\t" key "\t" line
            }
        }' | LC_ALL=C sort >"$1"
}

# Records added by the install and not removed: only Windows Installer's own bookkeeping keys,
# and only when empty, may stay.
compare_registry() {
    local before=$1 after=$2 added removed stray
    added=$(LC_ALL=C comm -13 "$before" "$after")
    removed=$(LC_ALL=C comm -23 "$before" "$after")
    stray=$(printf '%s\n' "$added" | awk -F '\t' '
        $1 == "V" { valued[$2] = 1; lines[++n] = $0; next }
        $1 == "K" { keys[++k] = $2 }
        END {
            for (i = 1; i <= n; i++) print lines[i]
            for (i = 1; i <= k; i++) {
                own = keys[i] ~ /^HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer(\\|$)/ ||
                    keys[i] ~ /^HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer(\\|$)/
                if (!own || valued[keys[i]]) print "K\t" keys[i]
            }
        }')
    local status=0
    if [ -n "$stray" ]; then
        note "        left in the registry after the uninstall:"
        printf '%s\n' "$stray" | head -40 | sed 's/^/          /'
        status=1
    fi
    if [ -n "$removed" ]; then
        note "        removed from the registry, though there before the install:"
        printf '%s\n' "$removed" | head -40 | sed 's/^/          /'
        status=1
    fi
    return $status
}

# --- PE headers -------------------------------------------------------------------------------------

# What a PE executable lacks of ASLR with high-entropy addresses and of DEP, and each section that
# is both writable and executable, one a line; nothing for a sound one.
pe_weaknesses() {
    local exe=$1 headers sections flag
    headers=$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null) || {
        echo "objdump -p cannot read it"
        return
    }
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -qw "$flag" <<<"$headers" || echo "no $flag"
    done
    sections=$(x86_64-w64-mingw32-objdump -h "$exe" 2>/dev/null) || {
        echo "objdump -h cannot read it"
        return
    }
    # objdump -h gives each section's flags on the line under its name: CODE is executable, and a
    # loaded section without READONLY is writable.
    awk '/^ *[0-9]+ / { name = $2; next }
        name != "" && /ALLOC/ && /CODE/ && !/READONLY/ { print "section " name " is writable and executable" }
        { name = "" }' <<<"$sections"
}

# The check finds each weakness in a program linked without them and with a writable code section.
printf 'int main(void) { return 0; }\n' >"$work/weak.c"
printf '.section .wx,"wx"\n.byte 0xc3\n' >"$work/wx.s"
if ! x86_64-w64-mingw32-gcc "$work/weak.c" "$work/wx.s" -o "$work/weak.exe" \
    -Wl,--disable-high-entropy-va,--disable-dynamicbase,--disable-nxcompat >"$work/weak.log" 2>&1; then
    fail "linking a program without ASLR and DEP for the PE check (see below)"
    cat "$work/weak.log"
elif [ "$(pe_weaknesses "$work/weak.exe" | paste -sd ';')" = \
    "no HIGH_ENTROPY_VA;no DYNAMIC_BASE;no NX_COMPAT;section .wx is writable and executable" ]; then
    pass "the PE check finds a program without ASLR and DEP and with a writable code section"
else
    fail "the PE check missed a weakness of a program linked without them: $(pe_weaknesses "$work/weak.exe" | paste -sd ';')"
fi

# --- Install, run, uninstall ------------------------------------------------------------------------

product_code=$(msiinfo export "$msi" Property 2>/dev/null | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" {print $2}')
[ -n "$product_code" ] || die "the installer names no ProductCode (msiinfo export)"
installed="$drive_c/Program Files/KYR Tessra"
installed_win='C:\Program Files\KYR Tessra'
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code"
# Windows Installer puts a per-machine ProgramMenuFolder into the common Start menu; Wine's into the
# user's. Either is the Start menu.
shortcut_paths=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KYR Tessra.lnk"
    "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KYR Tessra.lnk")

install() {
    timeout 300 "$wine" msiexec /i "$(winpath "$msi")" /qn >"$work/msiexec.log" 2>&1
}
uninstall() {
    timeout 300 "$wine" msiexec /x "$(winpath "$msi")" /qn >"$work/msiexec.log" 2>&1
}

# --- Upgrade, downgrade and the uninstall entry's vendor values: helpers ----------------------------

uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
downgrade_message="A newer version of KYR Tessra is already installed."

# msiexec /i /qn of installer $1, with Windows Installer's own log in $work/msiexec-verbose.log.
install_msi() {
    timeout 300 "$wine" msiexec /i "$(winpath "$1")" /qn /l*v "$(winpath "$work/msiexec-verbose.log")" \
        >"$work/msiexec.log" 2>&1
}

# Value $2 of registry key $1 as reg prints it.
reg_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -n 1
}

# The uninstall entries named "KYR Tessra", one key a line.
kyrtessra_entries() {
    "$wine" reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY_/ {key = $0} /^ +DisplayName +REG_SZ +KYR Tessra$/ {print key}'
}

# The uninstall entry $1 shows the publisher, help link and contact of build folder $2's settings.
check_vendor_values() {
    local key=$1 cache=$2/CMakeCache.txt ok=1 pair name setting expected value shown=()
    if [ ! -f "$cache" ]; then
        note "SKIP    the uninstall entry's vendor values: the installer comes from no build folder here ($2)"
        return 0
    fi
    for pair in Publisher:KYRTESSRA_COMPANY_NAME HelpLink:KYRTESSRA_SUPPORT_URL Contact:KYRTESSRA_SUPPORT_EMAIL; do
        name=${pair%%:*}
        setting=${pair#*:}
        expected=$(sed -n "s/^$setting:STRING=//p" "$cache")
        value=$(reg_value "$key" "$name")
        if [ -z "$expected" ] || [ "$value" != "$expected" ]; then
            fail "the uninstall entry's $name is '$value', the build setting $setting is '$expected'"
            ok=0
        fi
        shown+=("$name '$value'")
    done
    [ $ok -eq 1 ] && pass "the uninstall entry shows the build settings: $(printf '%s, ' "${shown[@]}" | sed 's/, $//')"
}

# The product code an installer carries.
product_code_of() {
    msiinfo export "$1" Property 2>/dev/null | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" {print $2}'
}

check_install() {
    local ok=1 file shortcut="" value
    for file in KYRTessra.exe kyrtessra-report.exe; do
        [ -f "$installed/$file" ] || { fail "not installed: $installed_win\\$file"; ok=0; }
    done
    if [ -n "$(find "$installed" -iname 'KyrTessra.tcf')" ]; then
        fail "the installer put a settings file KyrTessra.tcf in $installed_win"
        ok=0
    fi
    for file in "${shortcut_paths[@]}"; do [ -f "$file" ] && shortcut=$file; done
    if [ -z "$shortcut" ]; then
        fail "no Start-menu shortcut 'KYR Tessra.lnk'"
        ok=0
    elif ! strings -a "$shortcut" | grep -qF "$installed_win\\KYRTessra.exe"; then
        fail "the Start-menu shortcut does not point at $installed_win\\KYRTessra.exe"
        ok=0
    fi
    value=$("$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' |
        awk '$1 == "DisplayVersion" {print $3}')
    if [ "$value" != "$version" ]; then
        fail "the uninstall entry $uninstall_key has DisplayVersion '$value', the project version is $version"
        ok=0
    fi
    [ $ok -eq 1 ] && pass "msiexec /i /qn installed both programs, the Start-menu shortcut and the uninstall entry (version $value), no settings file"
}

# kyrtessra-report.exe from the installed folder: its letter, decoded from the ANSI code page, in $1.
report_letter() {
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe) >"$work/report.raw" 2>"$work/report.err" || return 1
    iconv -f "CP$acp" -t UTF-8 "$work/report.raw" | tr -d '\r' >"$1"
    [ -s "$1" ]
}

note "== Install and uninstall, prefix compared with a snapshot from before"
snapshot_files "$work/files.before"
snapshot_registry "$work/registry.before" || die "exporting the registry (regedit /E)"
if install; then
    check_install
    check_vendor_values "$uninstall_key" "$(dirname "$msi")"
    for file in KYRTessra.exe kyrtessra-report.exe; do
        weaknesses=$(pe_weaknesses "$installed/$file")
        if [ -n "$weaknesses" ]; then
            fail "$file's PE headers: $(printf '%s\n' "$weaknesses" | paste -sd ';' | sed 's/;/; /g')"
        else
            pass "$file: HIGH_ENTROPY_VA, DYNAMIC_BASE and NX_COMPAT, no section both writable and executable"
        fi
    done
    if report_letter "$work/report.txt" && grep -qF "$product_name" "$work/report.txt"; then
        pass "the installed kyrtessra-report.exe printed the letter, with the product '$product_name'"
    else
        fail "the installed kyrtessra-report.exe printed no letter with '$product_name'"
        cat "$work/report.err" "$work/report.txt" 2>/dev/null | head -20 | sed 's/^/        /'
    fi
else
    fail "msiexec /i /qn ended with $?"
    cat "$work/msiexec.log"
fi
if uninstall; then
    snapshot_files "$work/files.after"
    snapshot_registry "$work/registry.after" || die "exporting the registry (regedit /E)"
    left=$(LC_ALL=C comm -13 "$work/files.before" "$work/files.after")
    gone=$(LC_ALL=C comm -23 "$work/files.before" "$work/files.after")
    same=1
    if [ -n "$left" ]; then
        note "        left in drive C after the uninstall:"
        printf '%s\n' "$left" | head -40 | sed 's/^/          /'
        same=0
    fi
    if [ -n "$gone" ]; then
        note "        removed from drive C, though there before the install:"
        printf '%s\n' "$gone" | head -40 | sed 's/^/          /'
        same=0
    fi
    compare_registry "$work/registry.before" "$work/registry.after" || same=0
    if [ $same -eq 1 ]; then
        pass "msiexec /x /qn removed every file, shortcut and registry key the install added"
    else
        fail "msiexec /x /qn left the prefix different from before the install"
    fi
else
    fail "msiexec /x /qn ended with $?"
    cat "$work/msiexec.log"
fi

# --- The installed dialog ---------------------------------------------------------------------------

note "== The installed KYRTessra.exe on the X11 driver"
install || die "msiexec /i /qn (second install) ended with $?"
report_letter "$work/report.txt" || die "the installed kyrtessra-report.exe printed no letter"

export KYRTESSRA_MAPI_RECORD
KYRTESSRA_MAPI_RECORD=$(winpath "$work/mapi.txt")
(cd "$installed" && exec "$wine" KYRTessra.exe) >"$work/dialog.log" 2>&1 &
dialog=$!
window=""
for _ in $(seq 1 300); do
    kill -0 "$dialog" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^KYRTessra$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    cat "$work/dialog.log"
    die "no window titled KYRTessra appeared"
fi
pass "the window titled KYRTessra appeared"

# Where things are in the window: the form has a fixed geometry (source/dialog/kyrtessrabase.ui), a
# 617x525 dialog with the text box at (9,29) 591x301 and the buttons Save, E-mail and Close in a
# right-aligned row at y 490, 25 high and about 75 wide. Without a window manager the X window is the
# dialog's client area.
eval "$(xdotool getwindowgeometry --shell "$window")"
note "The window: ${WIDTH}x${HEIGHT} at $X,$Y"
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
text_box=(300 180)
save_button=($((WIDTH - 216)) $((HEIGHT - 23)))
mail_button=($((WIDTH - 135)) $((HEIGHT - 23)))
sleep 1
import -window "$window" "$screenshot" 2>/dev/null || fail "no screenshot could be taken"

# 2. The letter through the clipboard. Xvfb has no window manager: the click gives the focus, and
# the keys go to whichever window has it.
: >"$work/dialog.txt"
for _ in $(seq 1 10); do
    click_at "${text_box[@]}"
    xdotool key ctrl+a ctrl+c
    sleep 0.5
    xclip -o -selection clipboard 2>/dev/null | tr -d '\r' >"$work/dialog.txt"
    [ -s "$work/dialog.txt" ] && break
done
# The copied text lacks the final line feed the companion prints.
[ -s "$work/dialog.txt" ] && [ -n "$(tail -c 1 "$work/dialog.txt")" ] && printf '\n' >>"$work/dialog.txt"
if [ ! -s "$work/dialog.txt" ]; then
    fail "no letter could be copied out of the dialog's text box"
elif ! grep -qF "$product_name" "$work/dialog.txt"; then
    fail "the dialog's letter lacks the product '$product_name'"
elif cmp -s "$work/dialog.txt" "$work/report.txt"; then
    pass "the dialog's letter equals kyrtessra-report.exe's ($(wc -l <"$work/dialog.txt") lines, code page $acp, '$product_name' among the products)"
else
    fail "the dialog's letter differs from kyrtessra-report.exe's"
    diff "$work/report.txt" "$work/dialog.txt" | head -20 | sed 's/^/        /'
fi

# 3. Save through the native dialog.
saved=$work/saved-letter.txt
click_at "${save_button[@]}"
save_window=""
for _ in $(seq 1 100); do
    save_window=$(xdotool search --onlyvisible --name '^Save to file$' 2>/dev/null | head -n 1) || true
    [ -n "$save_window" ] && break
    sleep 0.2
done
if [ -z "$save_window" ]; then
    fail "Save opened no window titled 'Save to file'"
else
    sleep 0.5
    xdotool key End shift+Home
    xdotool type --delay 20 "$(winpath "$saved")"
    xdotool key Return
    for _ in $(seq 1 50); do
        [ -s "$saved" ] && break
        sleep 0.2
    done
    sleep 0.5
    if [ ! -s "$saved" ]; then
        fail "Save wrote no file $(winpath "$saved")"
    elif [ "$(grep -c $'\r$' "$saved")" -ne "$(wc -l <"$saved")" ]; then
        fail "the saved letter has line ends other than CR LF"
    elif ! iconv -f "CP$acp" -t UTF-8 "$saved" | tr -d '\r' | cmp -s - "$work/report.txt"; then
        fail "the saved letter differs from kyrtessra-report.exe's"
        iconv -f "CP$acp" -t UTF-8 "$saved" | tr -d '\r' | diff "$work/report.txt" - | head -10 | sed 's/^/        /'
    else
        pass "Save through the native dialog wrote the letter with CR LF in code page $acp"
    fi
fi

# 4. E-mail: the recording MAPI32.DLL in system32 writes what it was given.
click_at "${mail_button[@]}"
for _ in $(seq 1 50); do
    grep -q '^message.lpszNoteText=' "$work/mapi.txt" 2>/dev/null && break
    sleep 0.2
done
# A text as the recorder writes it: hexadecimal UTF-16 units, or bytes in the ANSI code page.
recorded() {
    local value
    value=$(sed -n "s/^$1=//p" "$work/mapi.txt" | tail -n 1)
    case "$value" in
    utf16:*) printf '%s' "${value#utf16:}" | perl -ne 'print pack("H*", $_)' | iconv -f UTF-16BE -t UTF-8 ;;
    hex:*) printf '%s' "${value#hex:}" | perl -ne 'print pack("H*", $_)' | iconv -f "CP$acp" -t UTF-8 ;;
    esac
}
if ! grep -q '^send.entry=' "$work/mapi.txt" 2>/dev/null; then
    fail "E-mail did not reach the recording MAPI32.DLL"
else
    module=$(sed -n 's/^send.module=//p' "$work/mapi.txt" | tail -n 1)
    entry=$(sed -n 's/^send.entry=//p' "$work/mapi.txt" | tail -n 1)
    # Compared without blanks at line ends, which a mail body need not keep.
    recorded message.lpszNoteText | tr -d '\r' | sed 's/[[:blank:]]*$//' >"$work/mail.txt"
    [ -n "$(tail -c 1 "$work/mail.txt")" ] && printf '\n' >>"$work/mail.txt"
    sed 's/[[:blank:]]*$//' "$work/report.txt" >"$work/report-trimmed.txt"
    if ! printf '%s' "$module" | grep -qi 'system32\\mapi32.dll$'; then
        fail "E-mail loaded MAPI32.DLL from '$module', not from system32"
    elif ! cmp -s "$work/mail.txt" "$work/report-trimmed.txt"; then
        fail "the mail's text (through $entry) differs from kyrtessra-report.exe's letter"
        diff "$work/report-trimmed.txt" "$work/mail.txt" | head -10 | sed 's/^/        /'
    else
        pass "E-mail handed the letter to $entry of the recording MAPI32.DLL in system32"
    fi
fi

# 5. Esc ends it with 0.
status=""
for _ in $(seq 1 20); do
    click_at "${text_box[@]}"
    xdotool key Escape
    sleep 0.5
    kill -0 "$dialog" 2>/dev/null || break
done
if kill -0 "$dialog" 2>/dev/null; then
    fail "Esc did not end KYRTessra.exe"
else
    wait "$dialog"
    status=$?
    dialog=""
    if [ "$status" -eq 0 ]; then
        pass "Esc ended KYRTessra.exe with exit code 0"
    else
        fail "KYRTessra.exe ended with exit code $status after Esc"
    fi
fi
note "Screenshot of the dialog: $screenshot"

# --- The console and redirected output of kyrtessra-report.exe -------------------------------------

# Strips what Wine's console writes to a terminal besides the text: escape sequences and CRs.
console_text() {
    perl -pe 's/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\e[()][0-9A-Za-z]//g; s/\r//g' "$1"
}

# A console window: `script` gives the program a terminal, which Wine makes its console. The text must
# arrive as it is (WriteConsoleW), not as bytes of the ANSI code page: a product whose name the ANSI
# code page cannot hold (Omega) shows whether it does, since Wine's C runtime already passes the
# page's own characters to a console intact. Redirected, the letter is in the ANSI code page exactly
# as --output writes it, and --json is UTF-8.
check_console_output() {
    local raw=$work/console.raw text=$work/console.txt products=$products_dir/VarnelProducts.xml
    local wide_name="Ωmega Prüfstand"
    cp "$products" "$work/products.saved"
    sed -i "s|</VarnelProducts>|  <Product displayName=\"$wide_name\" version=\"3\"/>\n</VarnelProducts>|" "$products"
    console_run() {
        (cd "$installed" && LC_ALL=C.UTF-8 timeout 120 script -qec "'$wine' kyrtessra-report.exe $1" /dev/null) \
            </dev/null >"$raw" 2>&1
        console_text "$raw" >"$text"
    }

    console_run ""
    if grep -qxF "$wide_name 3" "$text" && grep -qxF "$product_name 2.1" "$text"; then
        pass "kyrtessra-report.exe on a console window printed '$wide_name 3' and '$product_name 2.1' as they are"
    else
        fail "kyrtessra-report.exe on a console window did not print '$wide_name 3' and '$product_name 2.1' as they are"
        grep -a -i 'stand' "$text" | head -5 | sed 's/^/        /'
    fi
    console_run --json
    if grep -qF "\"name\": \"$wide_name\"" "$text"; then
        pass "kyrtessra-report.exe --json on a console window printed '$wide_name' as it is"
    else
        fail "kyrtessra-report.exe --json on a console window did not print '$wide_name' as it is"
        grep -a -i 'stand' "$text" | head -5 | sed 's/^/        /'
    fi
    # Standard error too: the complaint names the option as it was given.
    console_run "--Ωmega-Prüfstand"
    if grep -qF "Unknown option 'Ωmega-Prüfstand'." "$text"; then
        pass "kyrtessra-report.exe's usage error on a console window named 'Ωmega-Prüfstand' as it is"
    else
        fail "kyrtessra-report.exe's usage error on a console window did not name 'Ωmega-Prüfstand' as it is"
        head -3 "$text" | sed 's/^/        /'
    fi

    # Redirected: the same bytes as the file --output writes, in the ANSI code page.
    local out_win
    out_win=$(winpath "$work/output-letter.txt")
    rm -f "$work/output-letter.txt"
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe) >"$work/redirected.txt" 2>/dev/null
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --output "$out_win") >/dev/null 2>&1
    if [ ! -s "$work/output-letter.txt" ]; then
        fail "kyrtessra-report.exe --output wrote no file"
    elif ! cmp -s "$work/redirected.txt" "$work/output-letter.txt"; then
        fail "kyrtessra-report.exe redirected to a file differs from its --output file"
        cmp "$work/redirected.txt" "$work/output-letter.txt" | sed 's/^/        /'
    elif ! iconv -f "CP$acp" -t UTF-8 "$work/redirected.txt" | grep -qF "$product_name"; then
        fail "kyrtessra-report.exe redirected to a file: no '$product_name' in code page $acp"
    else
        pass "kyrtessra-report.exe redirected to a file wrote what --output writes, in code page $acp"
    fi
    # "-" is standard output under its own rules: the redirected letter, its line ends not doubled.
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --output -) >"$work/redirected-dash.txt" 2>/dev/null
    if [ -s "$work/redirected-dash.txt" ] && cmp -s "$work/redirected-dash.txt" "$work/redirected.txt" &&
        [ ! -e "$installed/-" ]; then
        pass "kyrtessra-report.exe --output - redirected to a file wrote what it prints without --output"
    else
        fail "kyrtessra-report.exe --output - redirected to a file differs from what it prints without --output"
    fi
    local status=0
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --Prüfstand) >"$work/redirected.out" 2>"$work/redirected.err" ||
        status=$?
    if [ "$status" -eq 2 ] && [ ! -s "$work/redirected.out" ]; then
        pass "kyrtessra-report.exe's usage error ended with exit code 2 and printed nothing on standard output"
    else
        fail "kyrtessra-report.exe's usage error ended with exit code $status"
    fi
    if iconv -f "CP$acp" -t UTF-8 "$work/redirected.err" 2>/dev/null | grep -qF "Unknown option 'Prüfstand'."; then
        pass "kyrtessra-report.exe's standard error redirected to a file is in code page $acp"
    else
        fail "kyrtessra-report.exe's standard error redirected to a file is not in code page $acp"
    fi
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --json) >"$work/redirected.json" 2>/dev/null
    if jq -r '.products[].name' "$work/redirected.json" 2>/dev/null | grep -qxF "$wide_name"; then
        pass "kyrtessra-report.exe --json redirected to a file is UTF-8, '$wide_name' in it"
    else
        fail "kyrtessra-report.exe --json redirected to a file is not UTF-8 with '$wide_name'"
    fi
    cp "$work/products.saved" "$products"
}

# --- The operating system lines on Windows 7, 8.1, 10 and 11 ---------------------------------------

os_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
set_os_value() { "$wine" reg add "$os_key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1; }
os_value() { "$wine" reg query "$os_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v {print $3}'; }

# The letter's two lines and --json's texts against what the row expects.
check_os_row() {
    local label=$1 name=$2 version=$3 letter_name letter_version json_name json_version
    report_letter "$work/os.txt" || { fail "$label: kyrtessra-report.exe printed no letter"; return; }
    letter_name=$(sed -n 's/^Operating system name         //p' "$work/os.txt")
    letter_version=$(sed -n 's/^Operating system version      //p' "$work/os.txt")
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --json) >"$work/os.json" 2>/dev/null
    json_name=$(jq -r '.operatingSystem.name' "$work/os.json" 2>/dev/null)
    json_version=$(jq -r '.operatingSystem.version' "$work/os.json" 2>/dev/null)
    if [ "$letter_name" = "$name" ] && [ "$letter_version" = "$version" ] &&
        [ "$json_name" = "$name" ] && [ "$json_version" = "$version" ]; then
        pass "$label: the letter and --json say '$name', '$version'"
    else
        fail "$label: expected '$name', '$version'; the letter says '$letter_name', '$letter_version'; --json '$json_name', '$json_version'"
    fi
}

# Wine's presets, with the values real Windows keeps that they lack; all in this prefix, in turn.
check_os_rows() {
    "$wine" winecfg -v win7 >/dev/null 2>&1
    "$wine" reg delete "$os_key" /v CurrentMajorVersionNumber /f >/dev/null 2>&1
    "$wine" reg delete "$os_key" /v CurrentMinorVersionNumber /f >/dev/null 2>&1
    check_os_row "Windows 7 SP1" "Microsoft Windows 7" "6.11"

    "$wine" winecfg -v win81 >/dev/null 2>&1
    # The preset writes major version 6: the value decides, not its presence.
    if [ "$(os_value CurrentMajorVersionNumber)" = 0x6 ]; then
        check_os_row "Windows 8.1" "Microsoft Windows 8.1" "6.30"
    else
        fail "Windows 8.1: the preset left CurrentMajorVersionNumber '$(os_value CurrentMajorVersionNumber)', not 0x6"
    fi

    # Real Windows 10 and 11 keep CurrentVersion at 6.3 and have a UBR.
    "$wine" winecfg -v win10 >/dev/null 2>&1
    set_os_value CurrentVersion REG_SZ 6.3
    set_os_value UBR REG_DWORD 1256
    check_os_row "Windows 10 1903" "Microsoft Windows 10" "6.30 (10.0.$(os_value CurrentBuild).1256)"

    # Windows 11 23H2 as it names itself.
    set_os_value CurrentBuild REG_SZ 22631
    set_os_value CurrentBuildNumber REG_SZ 22631
    set_os_value UBR REG_DWORD 4602
    set_os_value ProductName REG_SZ "Windows 10 Pro"
    check_os_row "Windows 11 23H2" "Windows 11 Pro" "6.30 (10.0.22631.4602)"
    # A UBR of another type is missing.
    "$wine" reg delete "$os_key" /v UBR /f >/dev/null 2>&1
    set_os_value UBR REG_SZ 4602
    check_os_row "Windows 11, UBR a string" "Windows 11 Pro" "6.30 (10.0.22631)"

    "$wine" winecfg -v win7 >/dev/null 2>&1
}

note "== kyrtessra-report.exe on a console window and redirected"
check_console_output
note "== The operating system lines on Windows 7, 8.1, 10 and 11"
check_os_rows

# --- The installed dialog at 100 %, 125 %, 150 % and 200 % -----------------------------------------

# Wine takes the display's DPI from LogPixels, which each new process reads. The window must grow
# with it (Qt scales the form: the program is DPI aware), its letter must stay what it was, and the
# screenshots show it whole.
note "== The installed KYRTessra.exe at 96, 120, 144 and 192 DPI"
declare -A widths heights
for dpi in 96 120 144 192; do
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
        { fail "setting LogPixels to $dpi"; continue; }
    "$wineserver" -w
    (cd "$installed" && exec "$wine" KYRTessra.exe) >"$work/dialog-$dpi.log" 2>&1 &
    dialog=$!
    window=""
    for _ in $(seq 1 300); do
        kill -0 "$dialog" 2>/dev/null || break
        window=$(xdotool search --onlyvisible --name '^KYRTessra$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        cat "$work/dialog-$dpi.log"
        fail "at $dpi DPI no window titled KYRTessra appeared"
        continue
    fi
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    widths[$dpi]=$WIDTH
    heights[$dpi]=$HEIGHT
    shot="$screenshot_dir/kyrtessra-wine-${dpi}dpi.png"
    import -window "$window" "$shot" 2>/dev/null || fail "at $dpi DPI no screenshot could be taken"
    note "At $dpi DPI the window is ${WIDTH}x${HEIGHT}: $shot"

    # The text box's middle, wherever the scale puts it.
    : >"$work/dialog-$dpi.txt"
    for _ in $(seq 1 10); do
        click_at $((300 * dpi / 96)) $((180 * dpi / 96))
        xdotool key ctrl+a ctrl+c
        sleep 0.5
        xclip -o -selection clipboard 2>/dev/null | tr -d '\r' >"$work/dialog-$dpi.txt"
        [ -s "$work/dialog-$dpi.txt" ] && break
    done
    [ -s "$work/dialog-$dpi.txt" ] && [ -n "$(tail -c 1 "$work/dialog-$dpi.txt")" ] && printf '\n' >>"$work/dialog-$dpi.txt"
    if cmp -s "$work/dialog-$dpi.txt" "$work/report.txt"; then
        pass "at $dpi DPI the dialog's letter equals kyrtessra-report.exe's"
    else
        fail "at $dpi DPI the dialog's letter differs from kyrtessra-report.exe's"
        diff "$work/report.txt" "$work/dialog-$dpi.txt" | head -10 | sed 's/^/        /'
    fi

    for _ in $(seq 1 20); do
        click_at $((300 * dpi / 96)) $((180 * dpi / 96))
        xdotool key Escape
        sleep 0.5
        kill -0 "$dialog" 2>/dev/null || break
    done
    if kill -0 "$dialog" 2>/dev/null; then
        fail "at $dpi DPI Esc did not end KYRTessra.exe"
        kill "$dialog" 2>/dev/null
        wait "$dialog" 2>/dev/null
    else
        wait "$dialog" || fail "at $dpi DPI KYRTessra.exe ended with exit code $?"
    fi
    dialog=""
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

# Each size grows with the DPI, to at least its share less a tenth (1.4 times at 144 DPI).
if [ -n "${widths[96]:-}" ]; then
    previous=96
    for dpi in 120 144 192; do
        [ -n "${widths[$dpi]:-}" ] || continue
        if awk -v w="${widths[$dpi]}" -v h="${heights[$dpi]}" -v w0="${widths[96]}" -v h0="${heights[96]}" \
            -v pw="${widths[$previous]}" -v ph="${heights[$previous]}" -v dpi="$dpi" \
            'BEGIN { least = dpi / 96 - 0.1; exit !(w > pw && h > ph && w >= least * w0 && h >= least * h0) }'; then
            pass "at $dpi DPI the window is ${widths[$dpi]}x${heights[$dpi]}, ${widths[96]}x${heights[96]} at 96 DPI"
        else
            fail "at $dpi DPI the window is ${widths[$dpi]}x${heights[$dpi]}: it did not grow from ${widths[$previous]}x${heights[$previous]} ($previous DPI) by the DPI's share of ${widths[96]}x${heights[96]}"
        fi
        previous=$dpi
    done
fi

uninstall || fail "msiexec /x /qn (second uninstall) ended with $?"
[ -e "$installed" ] && fail "the second uninstall left $installed_win"

# --- Upgrade and downgrade --------------------------------------------------------------------------

# Windows Installer ends a refused install with 1603; Linux keeps an exit status's low byte only.
refused_status=$((1603 % 256))
if [ -n "$msi_next" ]; then
    note "== Upgrade: version $next_version installed over $version"
    next_code=$(product_code_of "$msi_next")
    next_key="$uninstall_root\\$next_code"
    if [ -z "$next_code" ] || [ "$next_code" = "$product_code" ]; then
        fail "version $next_version has the product code '$next_code', version $version '$product_code'"
    elif ! install_msi "$msi"; then
        fail "msiexec /i /qn of version $version ended with $?"
        cat "$work/msiexec.log"
    elif ! install_msi "$msi_next"; then
        fail "msiexec /i /qn of version $next_version over $version ended with $?"
        cat "$work/msiexec.log"
    else
        entries=$(kyrtessra_entries)
        displayed=$(reg_value "$next_key" DisplayVersion)
        if [ "$(printf '%s' "$entries" | grep -c .)" -ne 1 ] || [ "$entries" != "HKEY_LOCAL_MACHINE${next_key#HKLM}" ] ||
            [ "$displayed" != "$next_version" ]; then
            fail "after the upgrade the uninstall entries named KYR Tessra are not just $next_code with version $next_version"
            printf '%s\n' "$entries" | sed 's/^/        /'
            note "        its DisplayVersion: '$displayed'"
        else
            pass "after the upgrade one product is in the uninstall entries: $next_code, version $displayed"
        fi
        listed=$(cd "$installed" && find . ! -name . | LC_ALL=C sort | tr '\n' ' ')
        if [ "$listed" != "./KYRTessra.exe ./kyrtessra-report.exe " ]; then
            fail "after the upgrade $installed_win holds: $listed"
        elif cmp -s "${made[0]}" "${made_next[0]}" || cmp -s "${made[1]}" "${made_next[1]}"; then
            fail "the programs of versions $version and $next_version are the same bytes; the upgrade cannot be told"
        elif ! cmp -s "$installed/KYRTessra.exe" "${made_next[0]}" ||
            ! cmp -s "$installed/kyrtessra-report.exe" "${made_next[1]}"; then
            fail "after the upgrade the installed programs are not those of version $next_version"
        else
            pass "after the upgrade $installed_win holds exactly version $next_version's two programs"
        fi
        check_vendor_values "$next_key" "$(dirname "$msi_next")"
    fi

    note "== Downgrade: version $version installed over $next_version is refused"
    snapshot_files "$work/files.upgraded"
    snapshot_registry "$work/registry.upgraded" || die "exporting the registry (regedit /E)"
    install_msi "$msi"
    status=$?
    if [ $status -eq $refused_status ]; then
        pass "msiexec /i /qn of version $version over $next_version is refused (1603)"
    else
        fail "msiexec /i /qn of version $version over $next_version ended with $status, not 1603"
        cat "$work/msiexec.log"
    fi
    # With a user interface the refusal shows its message in a message box; Wine's window trace
    # gives the text the box was given.
    (WINEDEBUG=-all,+win exec timeout 300 "$wine" msiexec /i "$(winpath "$msi")" /qb) \
        >"$work/msiexec.log" 2>"$work/downgrade-trace.log" &
    downgrade=$!
    box=""
    for _ in $(seq 1 300); do
        kill -0 "$downgrade" 2>/dev/null || break
        box=$(xdotool search --onlyvisible --name '^Install Failed$' 2>/dev/null | head -n 1) || true
        [ -n "$box" ] && break
        sleep 0.2
    done
    if [ -z "$box" ]; then
        fail "msiexec /i /qb of version $version over $next_version showed no message box"
    elif ! grep -qF "set_window_text L\"$downgrade_message\"" "$work/downgrade-trace.log"; then
        fail "the downgrade's message box does not say \"$downgrade_message\""
        grep -F 'set_window_text' "$work/downgrade-trace.log" | tail -5 | sed 's/^/        /'
    else
        pass "the refusal's message box says \"$downgrade_message\""
    fi
    for _ in $(seq 1 20); do
        [ -n "$box" ] && kill -0 "$downgrade" 2>/dev/null || break
        xdotool windowfocus --sync "$box" key Return 2>/dev/null
        sleep 0.5
    done
    wait "$downgrade"
    status=$?
    [ $status -eq $refused_status ] || fail "msiexec /i /qb of version $version over $next_version ended with $status, not 1603"
    snapshot_files "$work/files.refused"
    snapshot_registry "$work/registry.refused" || die "exporting the registry (regedit /E)"
    if cmp -s "$work/files.upgraded" "$work/files.refused" &&
        cmp -s "$work/registry.upgraded" "$work/registry.refused"; then
        pass "the refused downgrades changed no file of drive C and nothing in the registry"
    else
        fail "the refused downgrades changed the prefix"
        diff "$work/files.upgraded" "$work/files.refused" | head -20 | sed 's/^/        /'
        diff "$work/registry.upgraded" "$work/registry.refused" | head -20 | sed 's/^/        /'
    fi

    timeout 300 "$wine" msiexec /x "$(winpath "$msi_next")" /qn >"$work/msiexec.log" 2>&1 ||
        fail "msiexec /x /qn of version $next_version ended with $?"
    if [ -e "$installed" ] || [ -n "$(kyrtessra_entries)" ]; then
        fail "removing version $next_version left $installed_win or an uninstall entry"
    else
        pass "msiexec /x /qn removed version $next_version and its uninstall entry"
    fi
fi

note ""
if [ "$failed" -ne 0 ]; then
    note "FAILED: Windows program: $failed failed"
    exit 1
fi
note "Windows program: all passed"
