#!/usr/bin/env bash
# The Windows programs as a user meets them: the installer under Wine (64-bit loader) in a prefix of
# its own, on Wine's X11 driver and a virtual display (Xvfb). Each scenario is a CTest test of the
# Qt for Windows build folder (tests/windows/CMakeLists.txt, label windows-program); the display, the
# prefix and the next version's build are its fixtures, made and ended by this script too.
#
#   test-windows-program.sh display start|stop     Xvfb, its number in the state folder
#   test-windows-program.sh prefix make|stop       the prefix on that display: the products file
#                                                  (a name outside ASCII) and the recording
#                                                  MAPI32.DLL in system32
#   test-windows-program.sh next-build             the installer again as the next version (third
#                                                  field plus one), signed as this build is
#   test-windows-program.sh SCENARIO [ARGUMENT]
#
# Scenarios:
#   install-uninstall  the installer's Property table has the build's support page as help and
#                      "about" link, and a type 51 custom action after CostFinalize sets
#                      ARPINSTALLLOCATION (msiinfo); msiexec /i /qn installs both programs (the bytes
#                      the build hands out) into "C:\Program Files\KYR Tessra" with a Start-menu
#                      shortcut and an uninstall entry carrying the project version, the build's
#                      vendor values, the folder as InstallLocation and the page as URLInfoAbout, and
#                      no settings file; the installed kyrtessra-report.exe prints the letter; msiexec
#                      /x /qn then leaves the prefix as it was before (files and exported registry;
#                      Windows Installer's own folder C:\windows\Installer and its own empty keys aside).
#   letter             the installed KYRTessra.exe shows its window "KYRTessra"; its letter (copied
#                      out of the text box through the clipboard) equals what kyrtessra-report.exe
#                      prints; Esc ends it with exit code 0. A screenshot is kept.
#   save               Save through the native Save dialog writes the letter with CR LF.
#   unsaved            typed into the letter, Alt+F4 asks first; Esc in the question keeps the window;
#                      Alt+F4 again and Enter (Save, the default) open the native Save dialog in the
#                      Wine user's Documents with the proposed name "Licence request HOST.txt", and
#                      Enter saves the edited letter there; then the program ends with exit code 0.
#   email              E-mail reaches the recording MAPI32.DLL in system32 with the letter, the
#                      recipient as its name and as its address ("SMTP:" and the name).
#   console            kyrtessra-report.exe on a console window (a terminal from `script`, which Wine
#                      makes the program's console) prints the letter, --json and a usage error with
#                      every character as it is; redirected to a file, the letter is the same bytes
#                      as its --output file (the ANSI code page) and --json is UTF-8; piped with a
#                      console set to code page 850, the letter is in 850 (--json still UTF-8),
#                      piped without a console in the ANSI page; /? and -? print the help.
#   os-lines           the letter's two operating system lines and --json's, with the prefix set to
#                      Windows 7, 8.1, 10 and 11 in turn (Wine's presets, with the values real
#                      Windows 10 and 11 have).
#   dpi DPI            KYRTessra.exe with the display at DPI (96, 120, 144, 192): its letter through
#                      the clipboard is unchanged, a screenshot is kept (kyrtessra-wine-<DPI>dpi.png
#                      beside the installer), and above 96 the window has grown from the next lower
#                      DPI's and by the DPI's share of the 96-DPI size (their tests are its fixtures).
#   upgrade-downgrade  the next version installs over this one, leaving one product in the uninstall
#                      entries (with its own vendor values, folder and page) and only the new
#                      programs; this one installed over the next is refused with the downgrade
#                      message and changes nothing in the prefix.
#   pe-flags           both programs keep ASLR with high-entropy addresses, DEP and terminal server
#                      awareness in their PE headers, and no section is both writable and executable
#                      (no Wine).
#   signing this|next  what the build hands out is signed with the throwaway certificate and checked
#                      by scripts/test-windows-signing.sh (no Wine).
#   button-finder      scripts/window-buttons.pl, which save and email find the buttons with, finds
#                      the buttons of pictures drawn for it, and none where there are none (no Wine).
#
# Scenarios in the prefix take CTest's lock windows_program_prefix: they share its state and the
# display's keyboard focus and clipboard. Each installs what it needs and removes it again.
#
# Environment (CTest sets it): KYRTESSRA_PROGRAM_STATE (the state folder, in the build folder),
# KYRTESSRA_WINQT_BUILD_DIR (the build folder that made the installer), KYRTESSRA_WINQT_NEXT_BUILD_DIR
# (the next version's), KYRTESSRA_MAPI_RECORDER (the recording MAPI32.DLL).
#
# Not set -e: a scenario goes on after a failed check, to report every check it has.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(sed -n 's/^project(KyrTessra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
state=${KYRTESSRA_PROGRAM_STATE:-}
build=${KYRTESSRA_WINQT_BUILD_DIR:-$root/build-winqt}
next_build=${KYRTESSRA_WINQT_NEXT_BUILD_DIR:-$root/build-winqt-next}
IFS=. read -r v1 v2 v3 _ <<<"$version"
next_version=$v1.$v2.$((v3 + 1)).0

failed=0
note() { printf '%s\n' "$*"; }
pass() { note "PASS    $1"; }
fail() {
    failed=$((failed + 1))
    note "FAIL    $1"
}
# Ends the scenario at once: what follows needs this step.
die() {
    fail "$1"
    note "FAILED: $scenario: $failed failed"
    exit 1
}
finish() {
    if [ "$failed" -ne 0 ]; then
        note "FAILED: $scenario: $failed failed"
        exit 1
    fi
    note "$scenario: all passed"
    exit 0
}

usage() {
    echo "usage: $0 display start|stop | prefix make|stop | next-build | button-finder | install-uninstall | letter |" \
        "save | unsaved | email | console | os-lines | dpi DPI | upgrade-downgrade | pe-flags | signing this|next" >&2
    exit 2
}
[ $# -ge 1 ] || usage
scenario=$1
[ -n "$state" ] || { echo "test-windows-program: KYRTESSRA_PROGRAM_STATE is not set (CTest sets it)" >&2; exit 2; }
mkdir -p "$state"

# shellcheck source=scripts/wine-prefix.sh
source "$root/scripts/wine-prefix.sh"

# What a build folder hands out, one path a line: the two programs and the installer.
deliverables() {
    local list=$1/windows-deliverables.txt
    [ -f "$list" ] || return 1
    grep -E '\.(exe|msi)$' "$list" | tail -n 3
}

# --- The display ------------------------------------------------------------------------------------

# A process's start time (in clock ticks since boot): with its id it names the process, even once
# the id is given to another.
started_at() { awk '{ sub(/^.*\) /, ""); print $20 }' "/proc/$1/stat" 2>/dev/null; }

# The Xvfb this state folder started, by the process id and start time it wrote; nothing else is
# ever ended.
display_stop() {
    local pid since
    [ -f "$state/xvfb.pid" ] && read -r pid since <"$state/xvfb.pid" || return 0
    if [ -n "$pid" ] && [ -n "$since" ] && [ "$(started_at "$pid")" = "$since" ]; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 100); do
            [ -e "/proc/$pid" ] || break
            sleep 0.1
        done
    fi
    rm -f "$state/xvfb.pid" "$state/display"
}

# Xvfb picks a free display itself and writes its number once it accepts clients. The screen holds
# the dialog at 200 %. It outlives this test, so none of its output may go to CTest's pipe, and it
# gets a session of its own. One left by a run that was killed is ended first.
display_start() {
    display_stop
    setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 2560x1600x24 \
        3>"$state/display" </dev/null >/dev/null 2>"$state/xvfb.log" &
    local pid=$!
    echo "$pid $(started_at "$pid")" >"$state/xvfb.pid"
    for _ in $(seq 1 600); do
        [ -s "$state/display" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$state/xvfb.log"; die "Xvfb did not start"; }
        sleep 0.1
    done
    [ -s "$state/display" ] || { display_stop; die "Xvfb gave no display number within 60 s"; }
    pass "Xvfb runs on display :$(head -n 1 "$state/display")"
}

# --- The prefix -------------------------------------------------------------------------------------

# No menu entries on the host, no offers to install Mono or Gecko; the recording MAPI32.DLL in
# system32 is loaded instead of Wine's own.
prefix_environment() {
    [ -s "$state/display" ] || die "no display: the test windows_program.display did not run"
    DISPLAY=":$(head -n 1 "$state/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    export WINEPREFIX="$state/prefix" WINEARCH=win64 WINEDEBUG=-all
    # A home of the state folder's: the prefix links the Wine user's Documents to the home's, and
    # the scenarios write there.
    export HOME="$state/home"
    mkdir -p "$HOME"
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;mapi32=n,b"
    wine_find || die "no 64-bit Wine loader found (install wine64)"
    wine=$wine_loader
    wineserver=$wineserver_bin
    drive_c=$WINEPREFIX/drive_c
    # The products file where the program looks on a 64-bit system: the 32-bit common program
    # files folder.
    products_dir="$drive_c/Program Files (x86)/Common Files/Varnel Shared"
    products=$products_dir/VarnelProducts.xml
}
product_name="Prüfstand Übersicht"

prefix_make() {
    local recorder=${KYRTESSRA_MAPI_RECORDER:-}
    [ -f "$recorder" ] || die "no recording MAPI32.DLL at '$recorder' (the target mapi32_recorder)"
    prefix_environment
    rm -f "$state/acp"
    note "== Preparing the Wine prefix $WINEPREFIX on display $DISPLAY"
    wine_prefix_make --display "$state/wineboot.log" || { cat "$state/wineboot.log"; die "wineboot -i"; }
    # Said loudly: a prefix that needed a second start is a fault of its own, still to be found.
    if grep -q "succeeded on its second start" "$state/wineboot.log"; then
        note "NOTE    wineboot -i failed once and succeeded on its second start:"
        grep "ended with exit status" "$state/wineboot.log" | sed 's/^/NOTE    /'
    fi
    local acp
    acp=$("$wine" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null </dev/null |
        tr -d '\r' | awk '$1 == "ACP" {print $3}')
    [ -n "$acp" ] || die "the prefix's ANSI code page could not be read"
    mkdir -p "$products_dir"
    cat >"$products" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<VarnelProducts>
  <Product displayName="$product_name" version="2.1"/>
  <Product displayName="Tessra Server" version="7.0 SP1"/>
</VarnelProducts>
EOF
    cp "$recorder" "$drive_c/windows/system32/mapi32.dll" || die "installing the recording MAPI32.DLL"
    "$wineserver" -w
    # Written last: the scenarios take it as the sign of a finished prefix.
    echo "$acp" >"$state/acp"
    pass "the prefix is ready, ANSI code page $acp, the recording MAPI32.DLL in system32"
}

prefix_stop() {
    wine_find || exit 0
    export WINEPREFIX="$state/prefix"
    wine_prefix_stop
}

# --- The next version -------------------------------------------------------------------------------

# In a build folder of its own, with other vendor values, which its uninstall entry must show, and
# signed with this build's settings (their files, never a secret itself, are in signing.txt).
next_build_make() {
    local settings=$build/share/windows/signing.txt line
    [ -f "$settings" ] || die "no signing settings in $build (configure it with scripts/build-windows.sh)"
    unset "${!KYRTESSRA_SIGN_@}"
    while IFS= read -r line; do
        [[ $line == KYRTESSRA_SIGN_*=?* ]] && export "${line?}"
    done <"$settings"
    note "== Building version $next_version in $next_build"
    local started=$SECONDS built
    built=$(KYRTESSRA_WINQT_BUILD_DIR=$next_build bash "$root/scripts/build-windows.sh" \
        -DKYRTESSRA_VERSION_OVERRIDE="$next_version" -DKYRTESSRA_COMPANY_NAME="Example Software & Sons Ltd." \
        -DKYRTESSRA_SUPPORT_URL="https://support.example.org/kyr-tessra?from=msi&v=2" \
        -DKYRTESSRA_SUPPORT_EMAIL="desk+msi@example.org" </dev/null) ||
        die "scripts/build-windows.sh at version $next_version"
    printf '%s\n' "$built"
    [ "$(deliverables "$next_build" | wc -l)" -eq 3 ] || die "the build of version $next_version handed out no installer"
    pass "version $next_version built in $((SECONDS - started)) s"
}

# --- The button finder ------------------------------------------------------------------------------

# scripts/window-buttons.pl on pictures drawn here: a row of three buttons (the last one framed as a
# default button is, a pixel larger) under a filled block and a long line, at two scales, and a
# picture without buttons.
button_finder_check() {
    local scale found expected
    for scale in 1 2; do
        found=$(convert -size $((400 * scale))x$((200 * scale)) xc:'#f5f5f5' -fill '#3060c0' \
            -draw "rectangle $((10 * scale)),$((10 * scale)) $((390 * scale)),$((100 * scale))" \
            -fill '#e1e1e1' -stroke '#adadad' -strokewidth "$scale" \
            -draw "rectangle $((100 * scale)),$((150 * scale)) $((174 * scale)),$((172 * scale))" \
            -draw "rectangle $((181 * scale)),$((150 * scale)) $((255 * scale)),$((172 * scale))" \
            -stroke '#0078d7' -draw "rectangle $((262 * scale)),$((149 * scale)) $((336 * scale)),$((173 * scale))" \
            -stroke '#707070' -draw "line $((20 * scale)),$((120 * scale)) $((380 * scale)),$((120 * scale))" \
            -colorspace Gray -depth 8 pgm:- | perl "$root/scripts/window-buttons.pl" | paste -sd ' ')
        expected="$((137 * scale)) $((161 * scale)) $((218 * scale)) $((161 * scale)) $((299 * scale)) $((161 * scale))"
        # A pixel either way: the centre of a line drawn two pixels wide.
        if awk -v f="$found" -v e="$expected" 'BEGIN {
                n = split(f, a, " "); m = split(e, b, " "); if (n != m) exit 1
                for (i = 1; i <= n; i++) if (a[i] - b[i] > 1 || b[i] - a[i] > 1) exit 1 }'; then
            pass "at scale $scale the three buttons are found at their centres: $found"
        else
            fail "at scale $scale the buttons were found at '$found', not at '$expected'"
        fi
    done
    found=$(convert -size 400x200 xc:'#f5f5f5' -fill '#3060c0' -draw 'rectangle 10,10 390,100' \
        -colorspace Gray -depth 8 pgm:- | perl "$root/scripts/window-buttons.pl" | paste -sd ' ')
    if [ -z "$found" ]; then
        pass "a picture without buttons gives none"
    else
        fail "a picture without buttons gave '$found'"
    fi
}

case $scenario in
display)
    case ${2:-} in start) display_start ;; stop) display_stop ;; *) usage ;; esac
    finish
    ;;
prefix)
    case ${2:-} in make) prefix_make ;; stop) prefix_stop ;; *) usage ;; esac
    finish
    ;;
next-build)
    next_build_make
    finish
    ;;
button-finder)
    button_finder_check
    finish
    ;;
install-uninstall | letter | save | unsaved | email | console | os-lines | dpi | upgrade-downgrade | pe-flags | signing) ;;
*) usage ;;
esac

# --- What the build handed out ----------------------------------------------------------------------

mapfile -t made < <(deliverables "$build")
msi=${made[2]:-}
[ -f "$msi" ] || die "no installer from $build (build its targets msi and windows_program_tests)"
screenshot_dir=$(dirname "$msi")
made_next=()
msi_next=""
if [ "$scenario" = upgrade-downgrade ] || { [ "$scenario" = signing ] && [ "${2:-}" = next ]; }; then
    mapfile -t made_next < <(deliverables "$next_build")
    msi_next=${made_next[2]:-}
    [ -f "$msi_next" ] || die "no installer of version $next_version in $next_build (the test windows_program.next_version)"
fi

work=$(mktemp -d)
dialog=""
clipboard_holder=""
installed_here=0
restore=()
cleanup() {
    [ -n "$dialog" ] && kill "$dialog" 2>/dev/null
    [ -n "$clipboard_holder" ] && kill "$clipboard_holder" 2>/dev/null
    if [ -n "${wine:-}" ]; then
        [ $installed_here -eq 1 ] && uninstall_all
        local command
        for command in "${restore[@]}"; do eval "$command"; done
        "$wineserver" -k >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- PE headers -------------------------------------------------------------------------------------

# What a PE executable lacks of ASLR with high-entropy addresses, DEP and terminal server awareness,
# and each section that is both writable and executable, one a line; nothing for a sound one.
pe_weaknesses() {
    local exe=$1 headers sections flag
    headers=$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null) || {
        echo "objdump -p cannot read it"
        return
    }
    # objdump names TERMINAL_SERVER_AWARE so.
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE; do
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

# The check first finds each weakness in a program linked without them and with a writable code
# section, then none in the two programs the installer carries (install-uninstall checks that the
# installed ones are these bytes).
scenario_pe_flags() {
    printf 'int main(void) { return 0; }\n' >"$work/weak.c"
    printf '.section .wx,"wx"\n.byte 0xc3\n' >"$work/wx.s"
    if ! x86_64-w64-mingw32-gcc "$work/weak.c" "$work/wx.s" -o "$work/weak.exe" \
        -Wl,--disable-high-entropy-va,--disable-dynamicbase,--disable-nxcompat,--disable-tsaware >"$work/weak.log" 2>&1; then
        fail "linking a program without ASLR and DEP for the PE check (see below)"
        cat "$work/weak.log"
    elif [ "$(pe_weaknesses "$work/weak.exe" | paste -sd ';')" = \
        "no HIGH_ENTROPY_VA;no DYNAMIC_BASE;no NX_COMPAT;no TERMINAL_SERVICE_AWARE;section .wx is writable and executable" ]; then
        pass "the PE check finds a program without ASLR, DEP and terminal server awareness and with a writable code section"
    else
        fail "the PE check missed a weakness of a program linked without them: $(pe_weaknesses "$work/weak.exe" | paste -sd ';')"
    fi
    local file weaknesses
    for file in "${made[0]}" "${made[1]}"; do
        weaknesses=$(pe_weaknesses "$file")
        if [ -n "$weaknesses" ]; then
            fail "$(basename "$file")'s PE headers: $(printf '%s\n' "$weaknesses" | paste -sd ';' | sed 's/;/; /g')"
        else
            pass "$(basename "$file"): HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT and TERMINAL_SERVICE_AWARE, no section both writable and executable"
        fi
    done
}

# --- Signing ----------------------------------------------------------------------------------------

# The build folder's certificate is the throwaway one scripts/test.sh makes for this stage: its
# folder holds the CA the files must verify against.
scenario_signing() {
    local which=${1:-} dir files label settings p12 url log
    case $which in
    this) dir=$build files=("${made[@]}") label="version $version" ;;
    next) dir=$next_build files=("${made_next[@]}") label="version $next_version" ;;
    *) usage ;;
    esac
    settings=$dir/share/windows/signing.txt
    p12=$(sed -n 's/^KYRTESSRA_SIGN_PKCS12=//p' "$settings" 2>/dev/null)
    if [ -z "$p12" ] || [ ! -f "$(dirname "$p12")/ca.pem" ]; then
        die "$dir is not signed with a throwaway certificate of test-windows-signing.sh --make-ca (scripts/test.sh windows-program builds it so)"
    fi
    url=$(sed -n 's/^KYRTESSRA_SUPPORT_URL:STRING=//p' "$dir/CMakeCache.txt")
    log=$work/signing.log
    if bash "$root/scripts/test-windows-signing.sh" --url "$url" "$(dirname "$p12")" "${files[@]}" >"$log" 2>&1; then
        grep -E '^(PASS|FAIL)' "$log"
        pass "$label: both programs and the installer are signed, verified and tamper-evident, with its URL $url"
    else
        cat "$log"
        fail "code signing of $label (scripts/test-windows-signing.sh)"
    fi
}

case $scenario in
pe-flags)
    scenario_pe_flags
    finish
    ;;
signing)
    scenario_signing "${2:-}"
    finish
    ;;
esac

# --- The prefix's state -----------------------------------------------------------------------------

[ -s "$state/acp" ] || die "the Wine prefix was not made (the test windows_program.prefix did not run or failed)"
prefix_environment
acp=$(cat "$state/acp")
# Windows paths of Linux files: the prefix maps / to Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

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

# --- Install and uninstall --------------------------------------------------------------------------

# The product code an installer carries.
product_code_of() {
    msiinfo export "$1" Property 2>/dev/null | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" {print $2}'
}

product_code=$(product_code_of "$msi")
[ -n "$product_code" ] || die "the installer names no ProductCode (msiinfo export)"
installed="$drive_c/Program Files/KYR Tessra"
installed_win='C:\Program Files\KYR Tessra'
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_key="$uninstall_root\\$product_code"
downgrade_message="A newer version of KYR Tessra is already installed."
# Windows Installer puts a per-machine ProgramMenuFolder into the common Start menu; Wine's into the
# user's. Either is the Start menu.
shortcut_paths=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KYR Tessra.lnk"
    "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KYR Tessra.lnk")

# msiexec /i /qn of installer $1 (default this version's), with Windows Installer's own log in
# $work/msiexec-verbose.log.
install_msi() {
    installed_here=1
    timeout 300 "$wine" msiexec /i "$(winpath "${1:-$msi}")" /qn /l*v "$(winpath "$work/msiexec-verbose.log")" \
        >"$work/msiexec.log" 2>&1 </dev/null
}
uninstall() {
    timeout 300 "$wine" msiexec /x "$(winpath "$msi")" /qn >"$work/msiexec.log" 2>&1 </dev/null
}

# Value $2 of registry key $1 as reg prints it.
reg_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -n 1
}

# The uninstall entries named "KYR Tessra", one key a line.
kyrtessra_entries() {
    "$wine" reg query "$uninstall_root" /s 2>/dev/null </dev/null | tr -d '\r' |
        awk '/^HKEY_/ {key = $0} /^ +DisplayName +REG_SZ +KYR Tessra$/ {print key}'
}

# Every KYR Tessra product in the prefix removed, by its product code: what a scenario installed, or
# one that a killed run left.
uninstall_all() {
    local key
    while IFS= read -r key; do
        [ -n "$key" ] || continue
        timeout 300 "$wine" msiexec /x "${key##*\\}" /qn >>"$work/msiexec.log" 2>&1 </dev/null
    done < <(kyrtessra_entries)
}

# A scenario that installs starts from a prefix without KYR Tessra.
require_uninstalled() {
    if [ -n "$(kyrtessra_entries)" ] || [ -e "$installed" ]; then
        note "NOTE    KYR Tessra is installed in the prefix (left by a run that was ended): removing it"
        uninstall_all
        if [ -n "$(kyrtessra_entries)" ] || [ -e "$installed" ]; then
            die "KYR Tessra left in the prefix could not be removed"
        fi
    fi
}

# The uninstall entry $1 shows the publisher, help link and contact of build folder $2's settings.
check_vendor_values() {
    local key=$1 cache=$2/CMakeCache.txt ok=1 pair name setting expected value shown=()
    if [ ! -f "$cache" ]; then
        fail "the uninstall entry's vendor values: the installer comes from no build folder here ($2)"
        return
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

# Table $2 of installer $1 without its three header lines, tab-separated.
msi_table() {
    msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4
}

# What IT reads without installing: the links in installer $1's Property table are build folder
# $2's settings, and a type 51 custom action sets ARPINSTALLLOCATION to [INSTALLDIR] between
# CostFinalize, which resolves the folder, and RegisterProduct, which writes the uninstall entry.
check_msi_tables() {
    local msi=$1 cache=$2/CMakeCache.txt expected property value actions rows
    expected=$(sed -n 's/^KYRTESSRA_SUPPORT_URL:STRING=//p' "$cache" 2>/dev/null)
    for property in ARPHELPLINK ARPURLINFOABOUT; do
        value=$(msi_table "$msi" Property | awk -F '\t' -v p="$property" '$1 == p {print $2}')
        if [ -z "$expected" ] || [ "$value" != "$expected" ]; then
            fail "the installer's Property $property is '$value', the build setting KYRTESSRA_SUPPORT_URL is '$expected'"
        else
            pass "the installer's Property $property is the build setting KYRTESSRA_SUPPORT_URL '$value'"
        fi
    done
    # In script (1024) it would run too late for RegisterProduct; the low six bits are the kind.
    actions=$(msi_table "$msi" CustomAction |
        awk -F '\t' '$3 == "ARPINSTALLLOCATION" && $2 % 64 == 51 && int($2 / 1024) % 2 == 0 && $4 == "[INSTALLDIR]" {print $1}')
    if [ "$(wc -w <<<"$actions")" -ne 1 ]; then
        fail "the installer has no single immediate type 51 custom action setting ARPINSTALLLOCATION to [INSTALLDIR]"
        msi_table "$msi" CustomAction | sed 's/^/        /'
        return
    fi
    rows=$(msi_table "$msi" InstallExecuteSequence)
    if awk -F '\t' -v a="$actions" '
        $1 == "CostFinalize" {cost = $3} $1 == "RegisterProduct" {register = $3} $1 == a {n = $3; condition = $2}
        END {exit !(cost != "" && register != "" && n > cost && n < register && condition == "")}' <<<"$rows"; then
        pass "the custom action $actions sets ARPINSTALLLOCATION to [INSTALLDIR] after CostFinalize, before RegisterProduct"
    else
        fail "the custom action $actions is not sequenced unconditionally between CostFinalize and RegisterProduct"
        grep -E "^(CostFinalize|RegisterProduct|$actions)"$'\t' <<<"$rows" | sed 's/^/        /'
    fi
}

# The uninstall entry $1 names the folder the programs went into and build folder $2's support page
# as the product's page. Windows Installer gives a folder property with its closing backslash.
check_uninstall_links() {
    local key=$1 cache=$2/CMakeCache.txt expected value
    value=$(reg_value "$key" InstallLocation)
    if [ "${value%\\}" = "$installed_win" ] && [ -f "$installed/KYRTessra.exe" ]; then
        pass "the uninstall entry's InstallLocation is the installation folder '$value'"
    else
        fail "the uninstall entry's InstallLocation is '$value', the programs went into '$installed_win'"
    fi
    expected=$(sed -n 's/^KYRTESSRA_SUPPORT_URL:STRING=//p' "$cache" 2>/dev/null)
    value=$(reg_value "$key" URLInfoAbout)
    if [ -z "$expected" ] || [ "$value" != "$expected" ]; then
        fail "the uninstall entry's URLInfoAbout is '$value', the build setting KYRTESSRA_SUPPORT_URL is '$expected'"
    else
        pass "the uninstall entry's URLInfoAbout is the build setting KYRTESSRA_SUPPORT_URL '$value'"
    fi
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
    value=$("$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null </dev/null | tr -d '\r' |
        awk '$1 == "DisplayVersion" {print $3}')
    if [ "$value" != "$version" ]; then
        fail "the uninstall entry $uninstall_key has DisplayVersion '$value', the project version is $version"
        ok=0
    fi
    [ $ok -eq 1 ] && pass "msiexec /i /qn installed both programs, the Start-menu shortcut and the uninstall entry (version $value), no settings file"
    # The PE check (pe-flags) reads the files the build hands out: these must be they.
    if cmp -s "$installed/KYRTessra.exe" "${made[0]}" && cmp -s "$installed/kyrtessra-report.exe" "${made[1]}"; then
        pass "the installed programs are the bytes the build hands out (those pe-flags and signing check)"
    else
        fail "the installed programs differ from $(dirname "${made[0]}")'s"
    fi
}

# kyrtessra-report.exe from the installed folder: its letter, decoded from the ANSI code page, in $1.
report_letter() {
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe) >"$work/report.raw" 2>"$work/report.err" </dev/null ||
        return 1
    iconv -f "CP$acp" -t UTF-8 "$work/report.raw" | tr -d '\r' >"$1"
    [ -s "$1" ]
}

# Installs this version for a scenario that runs the installed programs; finish_installed removes it
# again, which must leave no program folder.
install_for_scenario() {
    require_uninstalled
    install_msi || { cat "$work/msiexec.log"; die "msiexec /i /qn ended with $?"; }
    report_letter "$work/report.txt" || die "the installed kyrtessra-report.exe printed no letter"
}
finish_installed() {
    uninstall || fail "msiexec /x /qn ended with $?"
    [ -e "$installed" ] && fail "the uninstall left $installed_win"
    [ -n "$(kyrtessra_entries)" ] && fail "the uninstall left an uninstall entry named KYR Tessra"
    installed_here=0
}

scenario_install_uninstall() {
    note "== The installer's tables (msiinfo)"
    check_msi_tables "$msi" "$build"
    require_uninstalled
    note "== Install and uninstall, prefix compared with a snapshot from before"
    snapshot_files "$work/files.before"
    snapshot_registry "$work/registry.before" || die "exporting the registry (regedit /E)"
    if install_msi; then
        check_install
        check_vendor_values "$uninstall_key" "$build"
        check_uninstall_links "$uninstall_key" "$build"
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
        installed_here=0
        snapshot_files "$work/files.after"
        snapshot_registry "$work/registry.after" || die "exporting the registry (regedit /E)"
        local left gone same=1
        left=$(LC_ALL=C comm -13 "$work/files.before" "$work/files.after")
        gone=$(LC_ALL=C comm -23 "$work/files.before" "$work/files.after")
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
}

# --- The installed dialog ---------------------------------------------------------------------------

# Starts the installed KYRTessra.exe and waits for its window (in window); its output in $1.
start_dialog() {
    (cd "$installed" && exec "$wine" KYRTessra.exe) >"$1" 2>&1 </dev/null &
    dialog=$!
    window=""
    for _ in $(seq 1 600); do
        kill -0 "$dialog" 2>/dev/null || break
        window=$(xdotool search --onlyvisible --name '^KYRTessra$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        cat "$1"
        return 1
    fi
}

# The window's place and size (X, Y, WIDTH, HEIGHT). Without a window manager the X window is the
# dialog's client area.
read_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Keys go to the window that has the X input focus: the window gets it, and Qt then gives the keys
# to its focus widget. The dialog opens with the focus in its text box, the first in its focus chain.
keys_to() {
    local target=$1
    shift
    timeout 20 xdotool windowfocus --sync "$target" key "$@" 2>/dev/null
}

# The dialog's letter through the clipboard into $1. The clipboard first holds a marker of this
# run's own (an xclip serving it), so a text copied by an earlier dialog is never taken for this one.
copy_letter() {
    local out=$1 marker="kyrtessra-test-marker-$$-$RANDOM" text
    printf '%s' "$marker" >"$work/marker"
    xclip -quiet -selection clipboard -i "$work/marker" </dev/null >/dev/null 2>&1 &
    clipboard_holder=$!
    : >"$out"
    for _ in $(seq 1 100); do
        [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$marker" ] && break
        sleep 0.1
    done
    if [ "$(xclip -o -selection clipboard 2>/dev/null)" != "$marker" ]; then
        note "        the clipboard did not take the marker (xclip): a copied letter could not be told from an old one"
        kill "$clipboard_holder" 2>/dev/null
        clipboard_holder=""
        return 1
    fi
    for _ in $(seq 1 10); do
        keys_to "$window" ctrl+a ctrl+c
        for _ in $(seq 1 25); do
            text=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r') || text=""
            if [ -n "$text" ] && [ "$text" != "$marker" ]; then
                printf '%s\n' "$text" >"$out"
                break 2
            fi
            sleep 0.2
        done
    done
    kill "$clipboard_holder" 2>/dev/null
    clipboard_holder=""
    [ -s "$out" ]
}

# Esc ends the dialog; its exit code must be 0.
close_dialog() {
    local label=$1 status
    if ! kill -0 "$dialog" 2>/dev/null; then
        wait "$dialog"
        fail "${label}KYRTessra.exe had ended before Esc, with exit code $?"
        dialog=""
        return
    fi
    for _ in $(seq 1 20); do
        keys_to "$window" Escape
        for _ in $(seq 1 25); do
            kill -0 "$dialog" 2>/dev/null || break 2
            sleep 0.2
        done
    done
    if kill -0 "$dialog" 2>/dev/null; then
        fail "${label}Esc did not end KYRTessra.exe"
        kill "$dialog" 2>/dev/null
        wait "$dialog" 2>/dev/null
    else
        wait "$dialog"
        status=$?
        if [ "$status" -eq 0 ]; then
            pass "${label}Esc ended KYRTessra.exe with exit code 0"
        else
            fail "${label}KYRTessra.exe ended with exit code $status after Esc"
        fi
    fi
    dialog=""
}

# Clicks the dialog's button Save or E-mail: with Close they are the last three buttons of the
# window's lowest row of buttons, found in a picture of the window (scripts/window-buttons.pl), so
# neither a layout nor the font's size nor the scale moves them out of reach. The picture is taken
# again until the row is drawn. Each click is judged by what it must bring about.
click_button() {
    local index buttons=() x y
    case $1 in
    save) index=3 ;;
    mail) index=2 ;;
    esac
    read_geometry
    for _ in $(seq 1 150); do
        mapfile -t buttons < <(import -window "$window" -colorspace Gray -depth 8 pgm:- 2>/dev/null |
            perl "$root/scripts/window-buttons.pl" 2>/dev/null)
        [ ${#buttons[@]} -ge 3 ] && break
        sleep 0.2
    done
    if [ ${#buttons[@]} -lt 3 ]; then
        fail "no row of three buttons found in the window (${#buttons[@]} found)"
        return 1
    fi
    read -r x y <<<"${buttons[${#buttons[@]} - index]}"
    xdotool mousemove --sync $((X + x)) $((Y + y)) click 1
}

scenario_letter() {
    install_for_scenario
    note "== The installed KYRTessra.exe on the X11 driver"
    start_dialog "$work/dialog.log" || die "no window titled KYRTessra appeared"
    pass "the window titled KYRTessra appeared"
    # The copied text lacks the final line feed the companion prints; copy_letter adds it.
    if ! copy_letter "$work/dialog.txt"; then
        fail "no letter could be copied out of the dialog's text box"
    elif ! grep -qF "$product_name" "$work/dialog.txt"; then
        fail "the dialog's letter lacks the product '$product_name'"
    elif cmp -s "$work/dialog.txt" "$work/report.txt"; then
        pass "the dialog's letter equals kyrtessra-report.exe's ($(wc -l <"$work/dialog.txt") lines, code page $acp, '$product_name' among the products)"
    else
        fail "the dialog's letter differs from kyrtessra-report.exe's"
        diff "$work/report.txt" "$work/dialog.txt" | head -20 | sed 's/^/        /'
    fi
    # Taken once the dialog has answered its keys: it is drawn whole by then.
    read_geometry
    note "The window: ${WIDTH}x${HEIGHT} at $X,$Y"
    local screenshot=$screenshot_dir/kyrtessra-wine-screenshot.png
    if import -window "$window" "$screenshot" 2>/dev/null; then
        note "Screenshot of the dialog: $screenshot"
    else
        fail "no screenshot could be taken"
    fi
    close_dialog ""
    finish_installed
}

scenario_save() {
    install_for_scenario
    note "== Save through the native Save dialog"
    start_dialog "$work/dialog.log" || die "no window titled KYRTessra appeared"
    local saved=$work/saved-letter.txt save_window=""
    local clicked=0
    click_button save && clicked=1
    for _ in $(seq 1 300); do
        [ $clicked -eq 1 ] || break
        save_window=$(xdotool search --onlyvisible --name '^Save to file$' 2>/dev/null | head -n 1) || true
        [ -n "$save_window" ] && break
        sleep 0.2
    done
    if [ $clicked -eq 0 ]; then
        :
    elif [ -z "$save_window" ]; then
        fail "Save opened no window titled 'Save to file'"
    else
        # The name typed into the file name box, which has the dialog's focus; again while the
        # dialog stays open without the file (keys that came before it took them). The file is
        # complete once it exists: the program writes a temporary file and renames it.
        for _ in $(seq 1 5); do
            keys_to "$save_window" End shift+Home
            xdotool type --delay 20 "$(winpath "$saved")"
            xdotool key Return
            for _ in $(seq 1 100); do
                [ -s "$saved" ] && break 2
                xdotool search --onlyvisible --name '^Save to file$' >/dev/null 2>&1 || break
                sleep 0.2
            done
            [ -s "$saved" ] && break
            xdotool search --onlyvisible --name '^Save to file$' >/dev/null 2>&1 || break
        done
        for _ in $(seq 1 100); do
            [ -s "$saved" ] && break
            sleep 0.2
        done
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
    close_dialog ""
    finish_installed
}

# A window of the dialog's named like $1 (xdotool's pattern), into window_found; false when none
# shows within 60 s or the dialog ends first.
wait_for_window() {
    window_found=""
    for _ in $(seq 1 300); do
        kill -0 "$dialog" 2>/dev/null || return 1
        window_found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$window_found" ] && return 0
        sleep 0.2
    done
    return 1
}

scenario_unsaved() {
    install_for_scenario
    note "== An edited letter: Alt+F4 asks first, Save from the question writes it into Documents"
    # The Wine user's Documents: in the prefix, or where Wine linked it (a folder of the test's home).
    local documents
    documents=$(find "$drive_c/users" -mindepth 2 -maxdepth 2 -name Documents ! -path '*/Public/*' | head -n 1)
    [ -n "$documents" ] || die "the prefix has no Documents folder for its user"
    find -L "$documents" -maxdepth 1 -name 'Licence request *.txt' -delete
    start_dialog "$work/dialog.log" || die "no window titled KYRTessra appeared"
    local typed="Products wanted: Beta" question="^KYR Tessra\$" box status saved=()
    xdotool mousemove --window "$window" 60 60 click 1 2>/dev/null
    keys_to "$window" End
    xdotool type --delay 20 "$typed"
    # Alt+F4 again while the first press came before the typing was in.
    for _ in $(seq 1 10); do
        keys_to "$window" alt+F4
        wait_for_window "$question" && break
    done
    box=$window_found
    if [ -z "$box" ]; then
        fail "Alt+F4 on the edited letter asked nothing"
    else
        pass "Alt+F4 on the edited letter asked first"
        keys_to "$box" Escape
        for _ in $(seq 1 150); do
            xdotool search --onlyvisible --name "$question" >/dev/null 2>&1 || break
            sleep 0.2
        done
        if xdotool search --onlyvisible --name "$question" >/dev/null 2>&1 || ! kill -0 "$dialog" 2>/dev/null; then
            fail "Esc in the question did not keep the window"
        else
            pass "Esc in the question kept the window and the letter"
        fi
        keys_to "$window" alt+F4
        if ! wait_for_window "$question"; then
            fail "the second Alt+F4 asked nothing"
        else
            keys_to "$window_found" Return
            if ! wait_for_window '^Save to file$'; then
                fail "Save in the question opened no window titled 'Save to file'"
            else
                # Enter takes the proposed name in the proposed folder; again while the dialog stays.
                for _ in $(seq 1 20); do
                    mapfile -t saved < <(find -L "$documents" -maxdepth 1 -name 'Licence request *.txt')
                    [ ${#saved[@]} -gt 0 ] && break
                    xdotool search --onlyvisible --name '^Save to file$' >/dev/null 2>&1 &&
                        keys_to "$window_found" Return
                    sleep 0.5
                done
            fi
        fi
    fi
    for _ in $(seq 1 150); do
        kill -0 "$dialog" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$dialog" 2>/dev/null; then
        fail "KYRTessra.exe did not end after the save"
        kill "$dialog" 2>/dev/null
        wait "$dialog" 2>/dev/null
    else
        wait "$dialog"
        status=$?
        [ "$status" -eq 0 ] && pass "KYRTessra.exe ended with exit code 0 after the save" ||
            fail "KYRTessra.exe ended with exit code $status after the save"
    fi
    dialog=""
    if [ ${#saved[@]} -ne 1 ]; then
        fail "no letter named 'Licence request HOST.txt' in the Wine user's Documents ($documents)"
    elif ! iconv -f "CP$acp" -t UTF-8 "${saved[0]}" | tr -d '\r' | grep -qF "$typed"; then
        fail "the letter saved in Documents lacks the typed '$typed'"
    else
        pass "the edited letter was saved as '$(basename "${saved[0]}")' in the Wine user's Documents"
    fi
    rm -f "${saved[@]}"
    finish_installed
}

# A text as the recorder writes it: hexadecimal UTF-16 units, or bytes in the ANSI code page.
recorded() {
    local value
    value=$(sed -n "s/^$1=//p" "$work/mapi.txt" | tail -n 1)
    case "$value" in
    utf16:*) printf '%s' "${value#utf16:}" | perl -ne 'print pack("H*", $_)' | iconv -f UTF-16BE -t UTF-8 ;;
    hex:*) printf '%s' "${value#hex:}" | perl -ne 'print pack("H*", $_)' | iconv -f "CP$acp" -t UTF-8 ;;
    esac
}

scenario_email() {
    install_for_scenario
    note "== E-mail: the recording MAPI32.DLL in system32 writes what it was given"
    export KYRTESSRA_MAPI_RECORD
    KYRTESSRA_MAPI_RECORD=$(winpath "$work/mapi.txt")
    start_dialog "$work/dialog.log" || die "no window titled KYRTessra appeared"
    local clicked=0
    click_button mail && clicked=1
    for _ in $(seq 1 300); do
        [ $clicked -eq 1 ] || break
        grep -q '^message.lpszNoteText=' "$work/mapi.txt" 2>/dev/null && grep -q '^send.entry=' "$work/mapi.txt" &&
            grep -q '^send.module=' "$work/mapi.txt" && break
        sleep 0.2
    done
    if [ $clicked -eq 0 ]; then
        :
    elif ! grep -q '^send.entry=' "$work/mapi.txt" 2>/dev/null; then
        fail "E-mail did not reach the recording MAPI32.DLL"
    else
        local module entry
        module=$(sed -n 's/^send.module=//p' "$work/mapi.txt" | tail -n 1)
        entry=$(sed -n 's/^send.entry=//p' "$work/mapi.txt" | tail -n 1)
        # Compared without blanks at line ends, which a mail body need not keep, and with the
        # no-break spaces that keep its columns read as blanks.
        recorded message.lpszNoteText | tr -d '\r' | sed 's/[[:blank:]]*$//' >"$work/mail-nbsp.txt"
        [ -n "$(tail -c 1 "$work/mail-nbsp.txt")" ] && printf '\n' >>"$work/mail-nbsp.txt"
        LC_ALL=C sed 's/\xc2\xa0/ /g' "$work/mail-nbsp.txt" >"$work/mail.txt"
        sed 's/[[:blank:]]*$//' "$work/report.txt" >"$work/report-trimmed.txt"
        if ! printf '%s' "$module" | grep -qi 'system32\\mapi32.dll$'; then
            fail "E-mail loaded MAPI32.DLL from '$module', not from system32"
        elif ! LC_ALL=C grep -q $'^Selector\xc2\xa0\xc2\xa0' "$work/mail-nbsp.txt" \
            || LC_ALL=C grep -q '[^ ]  ' "$work/mail-nbsp.txt"; then
            fail "the mail's text (through $entry) has runs of blanks, not of no-break spaces"
            grep -n 'Selector' "$work/mail-nbsp.txt" | head -3 | sed 's/^/        /'
        elif ! cmp -s "$work/mail.txt" "$work/report-trimmed.txt"; then
            fail "the mail's text (through $entry) differs from kyrtessra-report.exe's letter"
            diff "$work/report-trimmed.txt" "$work/mail.txt" | head -10 | sed 's/^/        /'
        elif [ -z "$(recorded recip0.lpszName)" ] ||
            [ "$(recorded recip0.lpszAddress)" != "SMTP:$(recorded recip0.lpszName)" ]; then
            fail "the recipient '$(recorded recip0.lpszName)' went with the address '$(recorded recip0.lpszAddress)'"
        else
            pass "E-mail handed the letter to $entry of the recording MAPI32.DLL in system32"
        fi
    fi
    close_dialog ""
    finish_installed
}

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
scenario_console() {
    install_for_scenario
    note "== kyrtessra-report.exe on a console window and redirected"
    local raw=$work/console.raw text=$work/console.txt
    local wide_name="Ωmega Prüfstand"
    cp "$products" "$work/products.saved"
    restore+=('cp "$work/products.saved" "$products"')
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
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe) >"$work/redirected.txt" 2>/dev/null </dev/null
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --output "$out_win") >/dev/null 2>&1 </dev/null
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
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --output -) >"$work/redirected-dash.txt" 2>/dev/null </dev/null
    if [ -s "$work/redirected-dash.txt" ] && cmp -s "$work/redirected-dash.txt" "$work/redirected.txt" &&
        [ ! -e "$installed/-" ]; then
        pass "kyrtessra-report.exe --output - redirected to a file wrote what it prints without --output"
    else
        fail "kyrtessra-report.exe --output - redirected to a file differs from what it prints without --output"
    fi
    local status=0
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --Prüfstand) >"$work/redirected.out" 2>"$work/redirected.err" </dev/null ||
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
    # A pipe of a program with a console: the console's output code page, which "more", "findstr"
    # and PowerShell read it in. cmd sets the console to 850 (chcp) and leaves the program its own
    # standard output, a pipe to cat (cmd's own pipes are files under Wine).
    piped_run() {
        rm -f "$2"
        (cd "$installed" && LC_ALL=C.UTF-8 timeout 120 script -qec \
            "'$wine' cmd /c 'chcp 850 >nul & kyrtessra-report.exe $1' | cat >'$2'" /dev/null) </dev/null >/dev/null 2>&1
    }
    local same
    piped_run "" "$work/piped-850.txt"
    same=$(cmp -s <(iconv -f CP850 -t UTF-8 "$work/piped-850.txt" 2>/dev/null | grep -v 'mega Pr') \
        <(iconv -f "CP$acp" -t UTF-8 "$work/redirected.txt" | grep -v 'mega Pr') && echo yes)
    if grep -qaF "$(printf 'Pr\x81fstand \x9abersicht 2.1\r')" "$work/piped-850.txt" &&
        grep -qaF "$(printf 'Pr\x81fstand 3\r')" "$work/piped-850.txt" && [ "$same" = yes ]; then
        pass "kyrtessra-report.exe piped on a console in code page 850 wrote the letter in 850, CR LF as a file gets"
    else
        fail "kyrtessra-report.exe piped on a console in code page 850 did not write the letter in 850"
        grep -a 'stand' "$work/piped-850.txt" | head -3 | od -c | head -6 | sed 's/^/        /'
    fi
    piped_run --json "$work/piped-850.json"
    if jq -r '.products[].name' "$work/piped-850.json" 2>/dev/null | grep -qxF "$wide_name"; then
        pass "kyrtessra-report.exe --json piped on a console in code page 850 is UTF-8, '$wide_name' in it"
    else
        fail "kyrtessra-report.exe --json piped on a console in code page 850 is not UTF-8 with '$wide_name'"
    fi
    # Without a console the pipe's reader has none either: the ANSI code page, as a file gets.
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe) 2>/dev/null </dev/null | cat >"$work/piped-ansi.txt"
    if [ -s "$work/piped-ansi.txt" ] && cmp -s "$work/piped-ansi.txt" "$work/redirected.txt"; then
        pass "kyrtessra-report.exe piped without a console wrote what a file gets, in code page $acp"
    else
        fail "kyrtessra-report.exe piped without a console differs from what a file gets"
        cmp "$work/piped-ansi.txt" "$work/redirected.txt" 2>&1 | sed 's/^/        /'
    fi

    # "/?" and "-?" ask for the help, as they do of other Windows programs: on standard output, exit 0.
    local ask
    for ask in '/?' '-?'; do
        status=0
        (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe "$ask") >"$work/ask.out" 2>"$work/ask.err" </dev/null ||
            status=$?
        if [ "$status" -eq 0 ] && grep -q '^Usage: kyrtessra-report.exe \[options\]' "$work/ask.out" &&
            grep -qF -- '-o, --output <file>' "$work/ask.out" && [ ! -s "$work/ask.err" ]; then
            pass "kyrtessra-report.exe $ask printed the help on standard output and ended with exit code 0"
        else
            fail "kyrtessra-report.exe $ask ended with exit code $status: $(head -c 200 "$work/ask.err" "$work/ask.out" | tr '\r\n' '  ')"
        fi
    done
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --json) >"$work/redirected.json" 2>/dev/null </dev/null
    if jq -r '.products[].name' "$work/redirected.json" 2>/dev/null | grep -qxF "$wide_name"; then
        pass "kyrtessra-report.exe --json redirected to a file is UTF-8, '$wide_name' in it"
    else
        fail "kyrtessra-report.exe --json redirected to a file is not UTF-8 with '$wide_name'"
    fi
    finish_installed
}

# --- The operating system lines on Windows 7, 8.1, 10 and 11 ---------------------------------------

os_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
set_os_value() { "$wine" reg add "$os_key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 </dev/null; }
os_value() { "$wine" reg query "$os_key" /v "$1" 2>/dev/null </dev/null | tr -d '\r' | awk -v v="$1" '$1 == v {print $3}'; }
# The names of the key's own values, one a line.
os_value_names() {
    "$wine" reg query "$os_key" 2>/dev/null </dev/null | tr -d '\r' |
        awk '/^HKEY_/ {n++; next} n == 1 && /^    [^ ]/ {sub(/^    /, ""); sub(/    REG_[A-Z_]+.*$/, ""); print}' | LC_ALL=C sort
}

# The letter's two lines and --json's texts against what the row expects.
check_os_row() {
    local label=$1 name=$2 version=$3 letter_name letter_version json_name json_version
    report_letter "$work/os.txt" || { fail "$label: kyrtessra-report.exe printed no letter"; return; }
    letter_name=$(sed -n 's/^Operating system name         //p' "$work/os.txt")
    letter_version=$(sed -n 's/^Operating system version      //p' "$work/os.txt")
    (cd "$installed" && timeout 120 "$wine" kyrtessra-report.exe --json) >"$work/os.json" 2>/dev/null </dev/null
    json_name=$(jq -r '.operatingSystem.name' "$work/os.json" 2>/dev/null)
    json_version=$(jq -r '.operatingSystem.version' "$work/os.json" 2>/dev/null)
    if [ "$letter_name" = "$name" ] && [ "$letter_version" = "$version" ] &&
        [ "$json_name" = "$name" ] && [ "$json_version" = "$version" ]; then
        pass "$label: the letter and --json say '$name', '$version'"
    else
        fail "$label: expected '$name', '$version'; the letter says '$letter_name', '$letter_version'; --json '$json_name', '$json_version'"
    fi
}

# The key as it was, for the scenarios after this one: its values exported, and afterwards the
# values it did not have deleted and the export read back.
restore_os_key() {
    local name
    while IFS= read -r name; do
        [ -n "$name" ] && "$wine" reg delete "$os_key" /v "$name" /f >/dev/null 2>&1 </dev/null
    done < <(LC_ALL=C comm -13 "$work/os-names.before" <(os_value_names))
    "$wine" reg import "$(winpath "$work/os-key.reg")" >/dev/null 2>&1 </dev/null
}

# Wine's presets, with the values real Windows keeps that they lack; all in this prefix, in turn.
scenario_os_lines() {
    install_for_scenario
    note "== The operating system lines on Windows 7, 8.1, 10 and 11"
    os_value_names >"$work/os-names.before"
    "$wine" reg export "$os_key" "$(winpath "$work/os-key.reg")" /y >/dev/null 2>&1 </dev/null ||
        die "exporting $os_key (reg export)"
    restore+=(restore_os_key)

    "$wine" winecfg -v win7 >/dev/null 2>&1 </dev/null
    "$wine" reg delete "$os_key" /v CurrentMajorVersionNumber /f >/dev/null 2>&1 </dev/null
    "$wine" reg delete "$os_key" /v CurrentMinorVersionNumber /f >/dev/null 2>&1 </dev/null
    check_os_row "Windows 7 SP1" "Microsoft Windows 7" "6.11"

    "$wine" winecfg -v win81 >/dev/null 2>&1 </dev/null
    # The preset writes major version 6: the value decides, not its presence.
    if [ "$(os_value CurrentMajorVersionNumber)" = 0x6 ]; then
        check_os_row "Windows 8.1" "Microsoft Windows 8.1" "6.30"
    else
        fail "Windows 8.1: the preset left CurrentMajorVersionNumber '$(os_value CurrentMajorVersionNumber)', not 0x6"
    fi

    # Real Windows 10 and 11 keep CurrentVersion at 6.3 and have a UBR.
    "$wine" winecfg -v win10 >/dev/null 2>&1 </dev/null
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
    "$wine" reg delete "$os_key" /v UBR /f >/dev/null 2>&1 </dev/null
    set_os_value UBR REG_SZ 4602
    check_os_row "Windows 11, UBR a string" "Windows 11 Pro" "6.30 (10.0.22631)"
    finish_installed
}

# --- The installed dialog at 100 %, 125 %, 150 % and 200 % -----------------------------------------

set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
}

# Wine takes the display's DPI from LogPixels, which each new process reads. The window must grow
# with it (Qt scales the form: the program is DPI aware), its letter must stay what it was, and the
# screenshot shows it whole. Each size is kept in the state folder for the next DPI's test.
scenario_dpi() {
    local dpi=${1:-} previous
    case $dpi in
    96) previous="" ;;
    120) previous=96 ;;
    144) previous=120 ;;
    192) previous=144 ;;
    *) usage ;;
    esac
    rm -f "$state/size-$dpi"
    install_for_scenario
    note "== The installed KYRTessra.exe at $dpi DPI"
    set_dpi "$dpi" || die "setting LogPixels to $dpi"
    restore+=('set_dpi 96')
    "$wineserver" -w
    start_dialog "$work/dialog-$dpi.log" || die "at $dpi DPI no window titled KYRTessra appeared"
    if copy_letter "$work/dialog-$dpi.txt" && cmp -s "$work/dialog-$dpi.txt" "$work/report.txt"; then
        pass "at $dpi DPI the dialog's letter equals kyrtessra-report.exe's"
    else
        fail "at $dpi DPI the dialog's letter differs from kyrtessra-report.exe's"
        diff "$work/report.txt" "$work/dialog-$dpi.txt" | head -10 | sed 's/^/        /'
    fi
    # Measured once the dialog has answered its keys: laid out and drawn whole by then.
    read_geometry
    echo "$WIDTH $HEIGHT" >"$state/size-$dpi"
    local shot="$screenshot_dir/kyrtessra-wine-${dpi}dpi.png"
    import -window "$window" "$shot" 2>/dev/null || fail "at $dpi DPI no screenshot could be taken"
    note "At $dpi DPI the window is ${WIDTH}x${HEIGHT}: $shot"
    close_dialog "at $dpi DPI "
    set_dpi 96
    finish_installed

    # Each size grows with the DPI, to at least its share less a tenth (1.4 times at 144 DPI).
    [ -n "$previous" ] || return 0
    local w0 h0 pw ph
    read -r w0 h0 <"$state/size-96" 2>/dev/null || { fail "no window size at 96 DPI (the test windows_program.dpi_96)"; return; }
    read -r pw ph <"$state/size-$previous" 2>/dev/null ||
        { fail "no window size at $previous DPI (the test windows_program.dpi_$previous)"; return; }
    if awk -v w="$WIDTH" -v h="$HEIGHT" -v w0="$w0" -v h0="$h0" -v pw="$pw" -v ph="$ph" -v dpi="$dpi" \
        'BEGIN { least = dpi / 96 - 0.1; exit !(w > pw && h > ph && w >= least * w0 && h >= least * h0) }'; then
        pass "at $dpi DPI the window is ${WIDTH}x${HEIGHT}, ${w0}x${h0} at 96 DPI"
    else
        fail "at $dpi DPI the window is ${WIDTH}x${HEIGHT}: it did not grow from ${pw}x${ph} ($previous DPI) by the DPI's share of ${w0}x${h0}"
    fi
}

# --- Upgrade and downgrade --------------------------------------------------------------------------

scenario_upgrade_downgrade() {
    # Windows Installer ends a refused install with 1603; Linux keeps an exit status's low byte only.
    local refused_status=$((1603 % 256)) next_code next_key entries displayed listed status
    require_uninstalled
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
        check_vendor_values "$next_key" "$next_build"
        # Its support page holds & and ?, which must reach the entry as they are.
        check_uninstall_links "$next_key" "$next_build"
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
        >"$work/msiexec.log" 2>"$work/downgrade-trace.log" </dev/null &
    local downgrade=$! box=""
    for _ in $(seq 1 600); do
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
        keys_to "$box" Return
        for _ in $(seq 1 25); do
            kill -0 "$downgrade" 2>/dev/null || break 2
            sleep 0.2
        done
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

    timeout 300 "$wine" msiexec /x "$(winpath "$msi_next")" /qn >"$work/msiexec.log" 2>&1 </dev/null ||
        fail "msiexec /x /qn of version $next_version ended with $?"
    if [ -e "$installed" ] || [ -n "$(kyrtessra_entries)" ]; then
        fail "removing version $next_version left $installed_win or an uninstall entry"
    else
        pass "msiexec /x /qn removed version $next_version and its uninstall entry"
        installed_here=0
    fi
}

case $scenario in
install-uninstall) scenario_install_uninstall ;;
letter) scenario_letter ;;
save) scenario_save ;;
unsaved) scenario_unsaved ;;
email) scenario_email ;;
console) scenario_console ;;
os-lines) scenario_os_lines ;;
dpi) scenario_dpi "${2:-}" ;;
upgrade-downgrade) scenario_upgrade_downgrade ;;
esac
finish
