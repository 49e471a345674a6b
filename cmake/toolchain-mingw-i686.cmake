# Cross build for i686-w64-mingw32 (cmake/toolchain-mingw.cmake).
set(KYRTESSRA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
