#!/usr/bin/env bash
# Builds Qt 5 for Windows (x86_64, static) from Debian's own qtbase source package with Debian's
# MinGW-w64, once per machine, into a cache folder outside the clone. Later runs find the finished
# cache and return at once. Prints the cache prefix as its last line.
#
# The source comes through apt (deb-src), unpacked with dpkg-source so Debian's patches (the XML
# stream reader's security fixes among them) are in the Windows build too. The cache is keyed by the
# full Debian version and a hash of the configure options; the version must equal the installed
# libqt5core5a, so the Windows and Linux programs are built from the same Qt.
#
# Environment: KYRTESSRA_QT_CACHE_ROOT (default /var/cache/kyrtessra), JOBS (default nproc).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache_root=${KYRTESSRA_QT_CACHE_ROOT:-/var/cache/kyrtessra}
jobs=${JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

die() {
    echo "build-qt-windows: $*" >&2
    exit 1
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Debian's Qt version, which the Windows build must match.
version=$(dpkg-query -W -f='${Version}' libqt5core5a 2>/dev/null) ||
    die "libqt5core5a is not installed; run scripts/install-deps.sh first"

# Everything that changes the built Qt is part of the key.
configure_options=(
    -opensource -confirm-license -release -static -static-runtime
    -xplatform win32-g++ -device-option CROSS_COMPILE=$triple-
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -qt-freetype
    -no-feature-network -no-feature-sql -no-feature-concurrent -no-feature-printer
    -no-feature-tabletevent -no-libjpeg -no-gif -no-ico
)
compiler_version=$($triple-g++-posix -dumpversion 2>/dev/null) || die "$triple-g++-posix is missing (g++-mingw-w64-x86-64-posix)"
options_hash=$(printf '%s\n' "${configure_options[@]}" "gcc $compiler_version" | sha256sum | cut -c1-12)
prefix="$cache_root/qt-$version-x86_64-$options_hash"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

$sudo mkdir -p "$cache_root"
[ -w "$cache_root" ] || $sudo chown "$(id -u):$(id -g)" "$cache_root"

# One build at a time per machine: a second caller waits for the first and then uses its result.
exec 9>"$cache_root/.lock-$options_hash"
if ! flock -n 9; then
    echo "build-qt-windows: another build of $prefix is running; waiting for it" >&2
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

started=$SECONDS
work="$cache_root/work-$version-$options_hash"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# The source package: a deb-src entry for the suites the machine already uses.
src_list=/etc/apt/sources.list.d/kyrtessra-deb-src.sources
if ! apt-get source --print-uris "qtbase-opensource-src=$version" >/dev/null 2>&1; then
    echo "build-qt-windows: adding deb-src entries ($src_list)" >&2
    $sudo tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
fi

echo "build-qt-windows: fetching qtbase-opensource-src $version" >&2
(cd "$work" && apt-get source --download-only "qtbase-opensource-src=$version" >/dev/null) ||
    die "apt-get source qtbase-opensource-src=$version failed: the archive no longer holds the installed libqt5core5a's source; upgrade Qt (apt-get upgrade) and run again"
dsc=$(ls "$work"/qtbase-opensource-src_*.dsc)
(cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" src >/dev/null) || die "dpkg-source -x $dsc failed"
unpacked=$(cd "$work/src" && dpkg-parsechangelog -S Version)
[ "$unpacked" = "$version" ] || die "the source is $unpacked but libqt5core5a is $version"

# The -posix compilers under the plain names configure looks for, without touching the system's
# alternatives.
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v $triple-g++-posix)" "$bin/$triple-g++"
ln -s "$(command -v $triple-gcc-posix)" "$bin/$triple-gcc"
export PATH="$bin:$PATH"

mkdir -p "$work/build"
cd "$work/build"
echo "build-qt-windows: configuring (log: $work/build/configure.log)" >&2
"$work/src/configure" "${configure_options[@]}" -prefix "$prefix" >configure.log 2>&1 ||
    { tail -40 configure.log >&2; die "configure failed"; }
echo "build-qt-windows: building with $jobs jobs (log: $work/build/build.log)" >&2
make -j"$jobs" >build.log 2>&1 || { grep -E 'error|Error' build.log | tail -30 >&2; die "the build failed"; }
make -j"$jobs" install >install.log 2>&1 || { tail -30 install.log >&2; die "make install failed"; }

printf '%s\n' "qtbase-opensource-src $version" "${configure_options[*]}" "gcc $compiler_version" \
    "built in $((SECONDS - started)) s" >"$prefix/.complete"
cd /
rm -rf "$work"
echo "build-qt-windows: built in $((SECONDS - started)) s" >&2
echo "$prefix"
