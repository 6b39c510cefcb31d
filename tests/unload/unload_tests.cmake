# Unloading the library right after a stopped call, on Linux: a module built
# from the library's code (with a function that presses Stop, which the
# twelve exports cannot) is loaded, used and unloaded by a host program while
# a worker still waits on its scale. Included by tests/CMakeLists.txt.
if(WIN32 OR NOT TARGET veltrax_static)
  return()
endif()

add_library(veltrax_unload_module MODULE ${CMAKE_CURRENT_LIST_DIR}/stopped_call_module.cpp)
target_include_directories(veltrax_unload_module PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(veltrax_unload_module PRIVATE veltrax_static)
target_link_options(veltrax_unload_module PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/unload_module.map -Wl,--no-undefined)
set_target_properties(veltrax_unload_module PROPERTIES
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unload_module.map)

add_executable(unload_host ${CMAKE_CURRENT_LIST_DIR}/unload_host.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_peer.cpp)
target_include_directories(unload_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unload_host PRIVATE Threads::Threads ${CMAKE_DL_LIBS})

# Not under ThreadSanitizer: the module's static objects are destroyed on the
# worker thread whose last reference unloads it, after the host's dlclose; the
# C library's loader lock orders the two, and ThreadSanitizer does not see it.
if(NOT VELTRAX_SANITIZE MATCHES "thread")
  set(unload_home ${CMAKE_CURRENT_BINARY_DIR}/unload_home)
  file(MAKE_DIRECTORY ${unload_home})
  add_test(NAME unload.after_stopped_call
           COMMAND unload_host $<TARGET_FILE:veltrax_unload_module> ${unload_home})
  set_tests_properties(unload.after_stopped_call PROPERTIES TIMEOUT 90)
endif()

# Load cycles of the shipped library leave nothing behind (its code-page
# converters included). Under AddressSanitizer the leak checker at the end of
# the program says the same of every allocation.
if(TARGET veltrax)
  add_executable(load_cycles ${CMAKE_CURRENT_LIST_DIR}/load_cycles.cpp)
  target_link_libraries(load_cycles PRIVATE ${CMAKE_DL_LIBS})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/load_cycles_home)
  add_test(NAME unload.load_cycles_keep_no_memory
           COMMAND load_cycles $<TARGET_FILE:veltrax> ${CMAKE_CURRENT_BINARY_DIR}/load_cycles_home)
  set_tests_properties(unload.load_cycles_keep_no_memory PROPERTIES TIMEOUT 60)
endif()
