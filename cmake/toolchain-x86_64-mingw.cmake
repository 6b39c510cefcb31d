# Cross build of the 64-bit Windows library with Debian's mingw-w64.
set(VELTRAX_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
