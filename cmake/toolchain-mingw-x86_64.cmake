# Cross build for x86_64-w64-mingw32 (cmake/toolchain-mingw.cmake), the architecture Qt for Windows is
# built for.
set(KYRTESSRA_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)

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
