# What both Windows cross builds share, for the processor that the
# toolchain file naming it sets in VELTRAX_MINGW_PROCESSOR (i686, x86_64).
# The -posix variant of Debian's mingw-w64 is the one with std::thread and
# std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELTRAX_MINGW_PROCESSOR})
set(VELTRAX_MINGW_TRIPLET ${VELTRAX_MINGW_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${VELTRAX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELTRAX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELTRAX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELTRAX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Only system DLLs at run time: the C and C++ runtimes and winpthreads go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
