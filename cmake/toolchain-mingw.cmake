# Cross build for ${KYRTESSRA_MINGW_ARCH}-w64-mingw32 with Debian's MinGW-w64, included by
# toolchain-mingw-x86_64.cmake and toolchain-mingw-i686.cmake once they have set the architecture. The
# -posix compilers carry the C++11 threading that GoogleTest needs; the runtime libraries are linked
# statically so the programs run without MinGW DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KYRTESSRA_MINGW_ARCH})

set(KYRTESSRA_MINGW_TRIPLE ${KYRTESSRA_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${KYRTESSRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KYRTESSRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KYRTESSRA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KYRTESSRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
