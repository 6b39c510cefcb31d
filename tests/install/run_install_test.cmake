# Installs the build into a fresh prefix, builds a small C host against the
# installed package twice (a CMake project with find_package, and cc with
# pkg-config) and runs both; each must print TestCallFun's 0 and exit 0.
# Run with: cmake -DBUILD_DIR=<build> -DWORK=<folder> -DHOST_SOURCE=<tests/install/host>
#                 -DC_COMPILER=<cc> -DPKG_CONFIG=<pkg-config> -P run_install_test.cmake
cmake_minimum_required(VERSION 3.21)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

# TestCallFun writes its message box text to standard error on this platform.
function(check_host what)
  run("${what}" ${ARGN})
  if(NOT last_out MATCHES "TestCallFun returned 0")
    message(FATAL_ERROR "${what}: unexpected output:\n${last_out}")
  endif()
  if(NOT last_err MATCHES "a=20,b=22,a\\+b=42,installed")
    message(FATAL_ERROR "${what}: the installed library did not show the call:\n${last_err}")
  endif()
endfunction()

set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# The install is laid out as GNUInstallDirs says; the library directory may
# carry an architecture part, so the files are looked up by name.
foreach(file include/veltrax.h bin/veltrax bin/scale-sim)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE library "${prefix}/*/libveltrax.so")
file(GLOB_RECURSE config "${prefix}/*/cmake/Veltrax/VeltraxConfig.cmake")
file(GLOB_RECURSE pc_file "${prefix}/*/pkgconfig/veltrax.pc")
foreach(var library config pc_file)
  list(LENGTH ${var} count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one installed ${var}, found: ${${var}}")
  endif()
endforeach()
get_filename_component(libdir "${library}" DIRECTORY)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)

# find_package in a CMake project that knows only the prefix.
run("configure the find_package host" ${CMAKE_COMMAND} -S "${HOST_SOURCE}" -B "${WORK}/cmake-host"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run("build the find_package host" ${CMAKE_COMMAND} --build "${WORK}/cmake-host")
# The imported library's folder is on the host's build RPATH: it must be the
# installed one, not the build tree's.
run("ldd" ldd "${WORK}/cmake-host/installed_host")
string(FIND "${last_out}" "${libdir}/libveltrax.so" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the find_package host does not load the installed library:\n${last_out}")
endif()
check_host("the find_package host" "${WORK}/cmake-host/installed_host")

# pkg-config and the compiler alone.
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
run("pkg-config" ${PKG_CONFIG} --cflags --libs veltrax)
string(STRIP "${last_out}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("cc with pkg-config" ${C_COMPILER} "${HOST_SOURCE}/host.c" ${flags} -o "${WORK}/pc_host")
run("pkg-config variable" ${PKG_CONFIG} --variable=libdir veltrax)
string(STRIP "${last_out}" pc_libdir)
file(REAL_PATH "${pc_libdir}" pc_libdir)
file(REAL_PATH "${libdir}" real_libdir)
if(NOT pc_libdir STREQUAL real_libdir)
  message(FATAL_ERROR "veltrax.pc names libdir ${pc_libdir}, the library is in ${real_libdir}")
endif()
check_host("the pkg-config host"
           ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${libdir}" "${WORK}/pc_host")
