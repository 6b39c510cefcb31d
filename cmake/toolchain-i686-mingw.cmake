# Cross build of the 32-bit Windows library with Debian's mingw-w64.
set(VELTRAX_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
