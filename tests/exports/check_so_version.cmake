# Checks the Linux library's names against the version in the public header:
# the file is libveltrax.so.MAJOR.MINOR.PATCH, its soname libveltrax.so.MAJOR,
# libveltrax.so (the name a host links with) leads to it, and
# `veltrax --version` prints the same version.
# Run with: cmake -DOBJDUMP=<objdump> -DLINK_NAME=<build>/libveltrax.so -DHEADER=<veltrax.h>
#                 -DCLI=<veltrax> -P check_so_version.cmake
cmake_minimum_required(VERSION 3.21)

file(STRINGS "${HEADER}" lines REGEX "^#define VELTRAX_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(part MAJOR MINOR PATCH)
  if(NOT lines MATCHES "VELTRAX_VERSION_${part} ([0-9]+)")
    message(FATAL_ERROR "${HEADER} has no VELTRAX_VERSION_${part}")
  endif()
  set(${part} ${CMAKE_MATCH_1})
endforeach()
set(version "${MAJOR}.${MINOR}.${PATCH}")

if(NOT IS_SYMLINK "${LINK_NAME}")
  message(FATAL_ERROR "${LINK_NAME} is not a link to the versioned library")
endif()
file(REAL_PATH "${LINK_NAME}" real)
get_filename_component(real_name "${real}" NAME)
if(NOT real_name STREQUAL "libveltrax.so.${version}")
  message(FATAL_ERROR "libveltrax.so leads to ${real_name}, not libveltrax.so.${version}")
endif()

execute_process(COMMAND ${OBJDUMP} -p "${real}" RESULT_VARIABLE status OUTPUT_VARIABLE listing)
if(NOT status EQUAL 0 OR NOT listing MATCHES "SONAME +([^\n]+)")
  message(FATAL_ERROR "no soname in ${real}:\n${listing}")
endif()
string(STRIP "${CMAKE_MATCH_1}" soname)
if(NOT soname STREQUAL "libveltrax.so.${MAJOR}")
  message(FATAL_ERROR "soname ${soname} instead of libveltrax.so.${MAJOR}")
endif()
get_filename_component(dir "${LINK_NAME}" DIRECTORY)
if(NOT EXISTS "${dir}/${soname}")
  message(FATAL_ERROR "no ${soname} beside ${LINK_NAME} for the loader to find")
endif()

execute_process(COMMAND "${CLI}" --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
# "veltrax 0.1.0 (library 0.1.0)"
if(NOT status EQUAL 0 OR NOT out STREQUAL "veltrax ${version} (library ${version})\n")
  message(FATAL_ERROR "veltrax --version ended with ${status} and printed '${out}', "
                      "not 'veltrax ${version} (library ${version})'")
endif()
message(STATUS "libveltrax.so.${version}, soname ${soname}, veltrax --version agree")
