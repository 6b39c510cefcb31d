# The bindings in bindings/ against this build's libveltrax.so and scale-sim:
# a send, a delete, a receive into a file and a start error for each. Included
# by tests/cmake_tests.cmake. Only in the plain Linux build: a sanitizer
# build's library needs its runtime loaded first, which the interpreters lack.
# A binding whose tools are missing is skipped (scripts/test.sh installs them).
if(NOT TARGET veltrax OR NOT TARGET scale-sim OR WIN32 OR VELTRAX_SANITIZE)
  return()
endif()

# Debian's own python3 first, the one a Debian host's software runs under.
find_program(VELTRAX_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(VELTRAX_PYTHON NAMES python3)
find_program(VELTRAX_MCS mcs)
find_program(VELTRAX_MONO mono)
find_program(VELTRAX_FPC fpc)

foreach(kind python dotnet pascal)
  add_test(NAME bindings.${kind}
           COMMAND ${CMAKE_COMMAND} -E env VELTRAX_PYTHON=${VELTRAX_PYTHON} VELTRAX_MCS=${VELTRAX_MCS}
                   VELTRAX_MONO=${VELTRAX_MONO} VELTRAX_FPC=${VELTRAX_FPC}
                   ${CMAKE_CURRENT_SOURCE_DIR}/bindings/run_binding_test.sh ${kind} ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/bindings_${kind} $<TARGET_FILE:scale-sim>
                   $<TARGET_FILE:veltrax>)
  set_tests_properties(bindings.${kind} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# docs/hosts.md's first send from each language, run as it is written.
add_test(NAME bindings.hosts_walkthrough
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/bindings/run_hosts_walkthrough.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/hosts_walkthrough)
set_tests_properties(bindings.hosts_walkthrough PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
