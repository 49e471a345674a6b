# Cross build for x86_64-w64-mingw32 with Debian's MinGW-w64. The -posix compilers carry the C++11
# threading that GoogleTest needs; the runtime libraries are linked statically so the programs run
# without MinGW DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KYRTESSRA_MINGW_TRIPLE x86_64-w64-mingw32)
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

# Qt for Windows, cross-built by scripts/build-qt-windows.sh into a cache outside the clone: its
# prefix joins the find root, since Qt5Config's own find_package calls are re-rooted there too
# (Qt5_DIR alone leaves them under the MinGW root, where they fail). Given as -DKYRTESSRA_QT_PREFIX
# or in the environment; the try_compile projects see it through the variable list below.
if(NOT KYRTESSRA_QT_PREFIX AND DEFINED ENV{KYRTESSRA_QT_PREFIX})
    set(KYRTESSRA_QT_PREFIX "$ENV{KYRTESSRA_QT_PREFIX}")
endif()
if(KYRTESSRA_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${KYRTESSRA_QT_PREFIX}")
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KYRTESSRA_QT_PREFIX)
endif()
