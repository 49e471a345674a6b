# shellcheck shell=bash disable=SC2034
# Sourced by scripts/build-windows.sh: where ccache is installed, compiler_launcher holds the CMake
# options that compile through it, else nothing. Paths are hashed relative to the clone, so a second
# build folder of the same sources (the next version's, for the installer's upgrade test) reuses the
# first one's objects and compiles only what its settings change. CCACHE_DIR stays ccache's default.
compiler_launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
    export CCACHE_NOHASHDIR=1
    compiler_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
