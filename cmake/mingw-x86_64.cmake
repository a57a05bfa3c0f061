# Cross build for 64-bit Windows: used to run the tests where the host cannot execute 32-bit code.
set(BRISVANE_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
