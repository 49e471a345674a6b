#!/usr/bin/env bash
# Installs the Debian 12 packages KYR Tessra needs. Runs apt-get only for what is missing, with its
# own output shown; needs root (or sudo).
#
#   scripts/install-deps.sh run     what building and showing the dialog need (scripts/run.sh)
#   scripts/install-deps.sh test    that and everything the test stages use (scripts/test.sh; default)
#   scripts/install-deps.sh thunderbird   Debian's Thunderbird alone, about 250 MB, for the stage
#                                   that mails the letter through it (scripts/test-thunderbird.sh)
set -euo pipefail

set_name=${1:-test}
case $set_name in
run | test | thunderbird) ;;
*)
    echo "usage: $0 [run | test | thunderbird]" >&2
    exit 2
    ;;
esac

# Building the dialog and the companion, and showing the dialog, on a display or on Xvfb with a
# screenshot. rsvg-convert (librsvg2-bin) renders the Linux icons from their SVG at build time;
# imagemagick's import takes the screenshot. qttools5-dev and qttools5-dev-tools compile the
# translations (lrelease, lupdate); qttranslations5-l10n has Qt's own texts in the user's language,
# which the Windows build carries too. GMime and libxml2 read the mail files of kyrtessra-report --read.
run_packages=(
    cmake g++ make pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5xml5
    qttools5-dev qttools5-dev-tools qttranslations5-l10n
    nettle-dev libgmime-3.0-dev libxml2-dev
    libxcb1-dev libwayland-dev qtwayland5
    xvfb xauth xdotool xdg-utils imagemagick librsvg2-bin fonts-dejavu-core
)

# The test stages besides: the test frameworks, the sanitizers' and fuzzers' clang, the MinGW-w64
# cross build and Wine (wine32 for the i686 layer, below), the package checks, the fleet playbook
# (and its hosts over SSH: sshd, ip), the MSI tools and the signing with a software token; a CJK font
# for the dialog's Japanese and Chinese on screenshots.
test_packages=(
    ccache libqt5test5 libgtest-dev googletest
    clang libclang-rt-14-dev
    x11-utils fonts-liberation locales fonts-noto-cjk
    mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64
    binutils util-linux hostname
    dpkg-dev file lintian desktop-file-utils appstream man-db xclip jq
    ansible openssh-server openssh-client iproute2
    msitools wixl
    osslsigncode openssl softhsm2 libengine-pkcs11-openssl opensc
)

packages=("${run_packages[@]}")
[ "$set_name" = test ] && packages+=("${test_packages[@]}")
[ "$set_name" = thunderbird ] && packages=(thunderbird)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
if [ "$set_name" = test ]; then
    # 32-bit Windows programs run under wine32, which comes from the i386 architecture.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "== Adding the i386 architecture for wine32"
        $sudo dpkg --add-architecture i386
        missing+=(wine32:i386)
    elif ! installed wine32:i386; then
        missing+=(wine32:i386)
    fi
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "== Installing ${#missing[@]} Debian packages ($set_name set): ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
else
    echo "== Debian packages ($set_name set): all installed"
fi

if [ "$set_name" = test ]; then
    # Wine takes a Windows program's ANSI code page and its user's language from the locale, which
    # must exist for that: the Windows tests run in en_US (1252), pl_PL (1250) and de_DE (German).
    for locale in en_US pl_PL de_DE; do
        if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
            echo "== Generating the locale $locale.UTF-8"
            $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
        fi
    done
fi
