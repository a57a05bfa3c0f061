# Cross build for 32-bit Windows, the architecture Brisvane ships for.
set(BRISVANE_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
