# Runs the plain-C test in a fresh application folder and checks its exit
# status and the TestCallFun messages, which the message box writes to
# standard error on this platform.
# Run with: cmake -DPROGRAM=<c_api_test> -DFOLDER=<folder> -P run_c_api_test.cmake
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(COMMAND "${PROGRAM}" "${FOLDER}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "c_api_test ended with ${status}")
endif()
# The sum is formatted from 32-bit integers, so INT_MAX + 1 wraps.
foreach(text "a=2,b=3,a+b=5,c api" "a=2147483647,b=1,a+b=-2147483648,wrap")
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "TestCallFun did not show \"${text}\"")
  endif()
endforeach()
