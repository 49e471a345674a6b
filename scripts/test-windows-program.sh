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
#   3. Both installed executables keep ASLR with high-entropy addresses and DEP in their PE headers,
#      and no section is both writable and executable.
#   4. The installed KYRTessra.exe with the display at 96, 120, 144 and 192 DPI (100 % to 200 %):
#      its window grows with the DPI, its letter through the clipboard is unchanged, and a
#      screenshot of each is kept (kyrtessra-wine-<DPI>dpi.png beside the installer).
#
# The products file holds a name outside ASCII. Builds the programs and the installer first with
# scripts/build-windows.sh (Qt for Windows too, once per machine), and the recording MAPI32.DLL in
# the Qt-free cross build of scripts/test-windows.sh.
#
# Environment: KYRTESSRA_MSI (an installer to test instead of building one),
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

wine=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine=$candidate
        break
    fi
done
[ -n "$wine" ] || die "no 64-bit Wine loader found (install wine64)"
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)

work=$(mktemp -d)
xvfb=""
dialog=""
cleanup() {
    [ -n "$dialog" ] && kill "$dialog" 2>/dev/null
    "$wineserver" -k >/dev/null 2>&1
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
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
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; die "wineboot -i"; }
"$wineserver" -w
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

note ""
if [ "$failed" -ne 0 ]; then
    note "FAILED: Windows program: $failed failed"
    exit 1
fi
note "Windows program: all passed"
