# Tests that look at the built artifacts from outside, as a host or its
# loader sees them. Included by tests/CMakeLists.txt.

set(VELTRAX_WIN32_DLL "${PROJECT_SOURCE_DIR}/build/win32/Veltrax.dll" CACHE FILEPATH
    "The cross-built Veltrax.dll whose export and import tables the native tests check")
find_program(VELTRAX_MINGW_OBJDUMP i686-w64-mingw32-objdump)

if(TARGET veltrax)
  set(veltrax_library "$<TARGET_FILE:veltrax>")
else()
  # No export sources yet: point at where the library belongs, so the test fails.
  set(veltrax_library "${CMAKE_BINARY_DIR}/libveltrax.so")
endif()

add_test(NAME exports.so_symbols
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=${veltrax_library}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_so_exports.cmake)

# Without a win32 build (the native quick path) or the cross objdump the
# test is skipped and says why; scripts/test.sh builds the DLL first, so
# there it runs.
add_test(NAME exports.dll_table
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VELTRAX_MINGW_OBJDUMP} -DDLL=${VELTRAX_WIN32_DLL}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/exports/check_dll_exports.cmake)
set_tests_properties(exports.dll_table PROPERTIES SKIP_REGULAR_EXPRESSION "DLL export check skipped")

if(TARGET veltrax)
  add_executable(c_api_test ${CMAKE_CURRENT_SOURCE_DIR}/c_api/c_api_test.c)
  target_include_directories(c_api_test PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(c_api_test PRIVATE veltrax)
  add_test(NAME c_api.calls
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:c_api_test>
                   -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/c_api_home
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/c_api/run_c_api_test.cmake)
  set_tests_properties(c_api.calls PROPERTIES TIMEOUT 120)
endif()

# Tests that read files shipped in the source tree (examples/Language.ini).
target_compile_definitions(veltrax_tests PRIVATE VELTRAX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Installs into a temporary prefix and builds and runs a host against it.
find_program(VELTRAX_PKG_CONFIG NAMES pkg-config pkgconf)
# A sanitizer build's library needs the sanitizer runtime loaded first, which
# a plain host built against the installed package does not have; the
# package is checked in the plain build.
if(TARGET veltrax AND NOT WIN32 AND NOT VELTRAX_SANITIZE)
  add_test(NAME install.package
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install_home
                   -DHOST_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/install/host
                   -DC_COMPILER=${CMAKE_C_COMPILER} -DPKG_CONFIG=${VELTRAX_PKG_CONFIG}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/install/run_install_test.cmake)
  set_tests_properties(install.package PROPERTIES TIMEOUT 300)
endif()
