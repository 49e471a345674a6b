#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing KYR Tessra need.
# Runs apt-get only for what is missing; needs root (or sudo).
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache
    qtbase5-dev qtbase5-dev-tools libqt5xml5 libqt5test5
    nettle-dev libgtest-dev googletest
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils xdg-utils imagemagick fonts-dejavu-core fonts-liberation
    locales
    mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64
    libxcb1-dev binutils util-linux hostname
    libwayland-dev qtwayland5
    dpkg-dev file lintian desktop-file-utils appstream man-db xclip jq
    ansible
    msitools wixl
    osslsigncode openssl softhsm2 libengine-pkcs11-openssl opensc
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# 32-bit Windows programs run under wine32, which comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    missing+=(wine32:i386)
elif ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    missing+=(wine32:i386)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Wine takes a Windows program's ANSI code page from the locale, which must exist for that: the
# Windows tests run in en_US (1252) and pl_PL (1250).
for locale in en_US pl_PL; do
    if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
        $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
done
