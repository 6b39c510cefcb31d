# Tests that look at the built artifacts from outside, as a host or its
# loader sees them. Included by tests/CMakeLists.txt.

set(VELTRAX_WIN32_DLL "${PROJECT_SOURCE_DIR}/build/win32/Veltrax.dll" CACHE FILEPATH
    "The cross-built Veltrax.dll whose export and import tables the native tests check")
set(VELTRAX_WIN64_DLL "${PROJECT_SOURCE_DIR}/build/win64/Veltrax.dll" CACHE FILEPATH
    "The cross-built 64-bit Veltrax.dll whose export and import tables the native tests check")
find_program(VELTRAX_MINGW_OBJDUMP i686-w64-mingw32-objdump)
find_program(VELTRAX_MINGW64_OBJDUMP x86_64-w64-mingw32-objdump)

add_test(NAME exports.so_symbols
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:veltrax>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_so_exports.cmake)

if(TARGET veltrax AND TARGET veltrax_cli AND NOT WIN32)
  add_test(NAME exports.so_version
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLINK_NAME=$<TARGET_LINKER_FILE:veltrax>
                   -DHEADER=${PROJECT_SOURCE_DIR}/include/veltrax.h -DCLI=$<TARGET_FILE:veltrax_cli>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_so_version.cmake)
endif()

# Without a win32 or win64 build (the native quick path) or the cross
# objdump the DLL tests are skipped and say why; scripts/test.sh builds the
# DLLs first, so there they run.
add_test(NAME exports.dll_table
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VELTRAX_MINGW_OBJDUMP} -DDLL=${VELTRAX_WIN32_DLL} -DBITS=32
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_dll_exports.cmake)
add_test(NAME exports.dll64_table
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VELTRAX_MINGW64_OBJDUMP} -DDLL=${VELTRAX_WIN64_DLL} -DBITS=64
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_dll_exports.cmake)
set_tests_properties(exports.dll_table exports.dll64_table PROPERTIES
                     SKIP_REGULAR_EXPRESSION "DLL export check skipped")

# Veltrax.lib and Veltrax.def beside each DLL, for hosts built with the
# Microsoft toolchain, and Veltrax.dll.a for mingw hosts; a mingw host links
# against the latter, and clang with lld-link, where present, against the former.
find_program(VELTRAX_CLANG clang)
find_program(VELTRAX_LLD_LINK lld-link)
foreach(bits 32 64)
  if(bits EQUAL 32)
    set(dll "${VELTRAX_WIN32_DLL}")
    find_program(VELTRAX_MINGW32_NM i686-w64-mingw32-nm)
    find_program(VELTRAX_MINGW32_CC i686-w64-mingw32-gcc-posix)
    set(nm "${VELTRAX_MINGW32_NM}")
    set(mingw_cc "${VELTRAX_MINGW32_CC}")
  else()
    set(dll "${VELTRAX_WIN64_DLL}")
    find_program(VELTRAX_MINGW64_NM x86_64-w64-mingw32-nm)
    find_program(VELTRAX_MINGW64_CC x86_64-w64-mingw32-gcc-posix)
    set(nm "${VELTRAX_MINGW64_NM}")
    set(mingw_cc "${VELTRAX_MINGW64_CC}")
  endif()
  get_filename_component(dll_dir "${dll}" DIRECTORY)
  add_test(NAME exports.import_library_${bits}
           COMMAND ${CMAKE_COMMAND} -DLIB=${dll_dir}/Veltrax.lib -DDEF=${dll_dir}/Veltrax.def
                   -DBITS=${bits} -DNM=${nm} -DOBJDUMP=${VELTRAX_MINGW64_OBJDUMP}
                   -DCLANG=${VELTRAX_CLANG} -DLLD_LINK=${VELTRAX_LLD_LINK}
                   -DMINGW_CC=${mingw_cc} -DMINGW_LIB=${dll_dir}/Veltrax.dll.a
                   -DHOST=${CMAKE_CURRENT_SOURCE_DIR}/import_libraries/msvc_host.c
                   -DINCLUDE=${PROJECT_SOURCE_DIR}/include
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/import_library_${bits}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/import_libraries/check_import_library.cmake)
  set_tests_properties(exports.import_library_${bits} PROPERTIES
                       SKIP_REGULAR_EXPRESSION "Import library check skipped")
endforeach()

add_executable(c_api_test ${CMAKE_CURRENT_SOURCE_DIR}/c_api/c_api_test.c)
target_include_directories(c_api_test PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(c_api_test PRIVATE veltrax)
add_test(NAME c_api.calls
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:c_api_test>
                 -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/c_api_home
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/c_api/run_c_api_test.cmake)
set_tests_properties(c_api.calls PROPERTIES TIMEOUT 120)

# Tests that read files shipped in the source tree (examples/Language.ini).
target_compile_definitions(veltrax_tests PRIVATE VELTRAX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Installs into a temporary prefix and builds and runs a host against it.
find_program(VELTRAX_PKG_CONFIG NAMES pkg-config pkgconf)
# A sanitizer build's library needs the sanitizer runtime loaded first, which
# a plain host built against the installed package does not have; the
# package is checked in the plain build.
if(NOT WIN32 AND NOT VELTRAX_SANITIZE)
  add_test(NAME install.package
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install_home
                   -DHOST_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/install/host
                   -DC_COMPILER=${CMAKE_C_COMPILER} -DPKG_CONFIG=${VELTRAX_PKG_CONFIG}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/install/run_install_test.cmake)
  set_tests_properties(install.package PROPERTIES TIMEOUT 300)
endif()

# The bindings in bindings/, each against the library and scale-sim.
include(${CMAKE_CURRENT_SOURCE_DIR}/bindings/bindings.cmake)

# The release archives: each made with CPack, unpacked and its file list
# checked. The Windows zip comes from the win32 and win64 builds (skipped
# without them, as the DLL tests are).
if(TARGET veltrax AND NOT WIN32 AND NOT VELTRAX_SANITIZE)
  find_program(VELTRAX_DPKG_DEB dpkg-deb)
  add_test(NAME package.debian
           COMMAND ${CMAKE_COMMAND} -DKIND=deb -DCONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/package/debian.txt
                   -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package_debian
                   -DVERSION=${PROJECT_VERSION} -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
                   -DDPKG_DEB=${VELTRAX_DPKG_DEB}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/package/check_package.cmake)
  get_filename_component(win64_dir "${VELTRAX_WIN64_DLL}" DIRECTORY)
  add_test(NAME package.windows_zip
           COMMAND ${CMAKE_COMMAND} -DKIND=zip -DCONFIG=${win64_dir}/CPackConfig.cmake
                   -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/package/windows_zip.txt
                   -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package_windows
                   -DVERSION=${PROJECT_VERSION} -DOBJDUMP=${VELTRAX_MINGW64_OBJDUMP}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/package/check_package.cmake)
  set_tests_properties(package.debian package.windows_zip PROPERTIES
                       SKIP_REGULAR_EXPRESSION "Package check skipped" TIMEOUT 300)
endif()
