# Checks Veltrax.lib, the import library for hosts built with the Microsoft
# toolchain, and the Veltrax.def beside it. The library must define, for each
# of the twelve functions, the name a host's compiler calls it by and its
# __imp_ pointer: on 32-bit the stdcall names (_SendDataToScale@16), on 64-bit
# the plain ones. Where clang and lld-link are at hand, a host is compiled for
# the Microsoft ABI and linked against it (on 32-bit with /safeseh, as Visual
# Studio's x86 projects link); its import table must then ask Veltrax.dll for
# the twelve undecorated names that the DLL exports. The same host, compiled
# by mingw gcc, must link against Veltrax.dll.a and import the same names.
# Run with: cmake -DLIB=<Veltrax.lib> -DDEF=<Veltrax.def> -DBITS=<32|64> -DNM=<nm> -DOBJDUMP=<objdump>
#                 -DHOST=<msvc_host.c> -DINCLUDE=<include dir> -DWORK=<folder>
#                 -DMINGW_CC=<mingw gcc> -DMINGW_LIB=<Veltrax.dll.a>
#                 [-DCLANG=<clang> -DLLD_LINK=<lld-link>] -P check_import_library.cmake
cmake_minimum_required(VERSION 3.21)

# Name and argument bytes of each function on 32-bit, in ordinal order.
set(functions
  TestCallFun:12 TestShowForm:0 RecvDataFromScale:20 SendDataToScale:16 DeleteDataFromScale:16
  RecvDataFromScale_Test:20 SendDataToScale_Test:16 DeleteDataFromScale_Test:16
  DoNotShowTransferDialog:0 ShowTransferDialog:0 SetApplicationPath:4 SendOrDeleteDataToScale:20)

# As the DLL export check: without the Windows build here the check is skipped.
if(NOT EXISTS "${LIB}" OR NOT NM OR NOT MINGW_CC)
  message("Import library check skipped: no ${LIB} or no mingw nm (build the win${BITS} preset "
          "first; scripts/test.sh does)")
  return()
endif()
if(NOT EXISTS "${DEF}")
  message(FATAL_ERROR "no ${DEF} beside ${LIB}")
endif()
execute_process(COMMAND ${NM} "${LIB}" RESULT_VARIABLE status OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+ [TI] [^\n]+" defined "${listing}")
set(names "")
foreach(line IN LISTS defined)
  string(REGEX REPLACE "^.* [TI] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()

file(READ "${DEF}" def)
set(problems "")
set(undecorated "")
set(ordinal 0)
foreach(entry IN LISTS functions)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 bytes)
  math(EXPR ordinal "${ordinal} + 1")
  list(APPEND undecorated "${name}")
  if(BITS EQUAL 32)
    set(symbol "_${name}@${bytes}")
    set(def_line "  ${name}@${bytes} @${ordinal}\n")
  else()
    set(symbol "${name}")
    set(def_line "  ${name} @${ordinal}\n")
  endif()
  string(FIND "${def}" "${def_line}" at)
  if(at EQUAL -1)
    string(APPEND problems "  ${DEF} lacks the line '${def_line}'\n")
  endif()
  foreach(wanted "${symbol}" "__imp_${symbol}")
    if(NOT wanted IN_LIST names)
      string(APPEND problems "  missing symbol: ${wanted}\n")
    endif()
  endforeach()
endforeach()
# Nothing else that a host could call: the remaining symbols are dlltool's
# own head and tail of the import table.
foreach(name IN LISTS names)
  string(REGEX REPLACE "^__imp_" "" callable "${name}")
  if(NOT name MATCHES "(_iname|_head_.*)$" AND NOT name MATCHES "^__head_")
    if(BITS EQUAL 32)
      string(REGEX REPLACE "^_(.*)@[0-9]+$" "\\1" callable "${callable}")
    endif()
    if(NOT callable IN_LIST undecorated)
      string(APPEND problems "  unexpected symbol: ${name}\n")
    endif()
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${LIB} is not as an MSVC host needs:\n${problems}nm:\n${listing}")
endif()

# check_imports(EXE WHAT): EXE must ask Veltrax.dll for exactly the twelve
# undecorated names.
function(check_imports exe what)
  execute_process(COMMAND ${OBJDUMP} -p "${exe}" OUTPUT_VARIABLE imports)
  # The import directory lists "DLL Name: Veltrax.dll", then "hint ordinal name" lines.
  if(NOT imports MATCHES "DLL Name: Veltrax\\.dll\n[^\n]*\n(([\t ]+[0-9a-f]+[\t ]+[0-9]+[\t ]+[^\n]+\n)+)")
    message(FATAL_ERROR "${what} imports nothing from Veltrax.dll:\n${imports}")
  endif()
  string(REGEX MATCHALL "[^\t \n]+\n" imported "${CMAKE_MATCH_1}")
  string(REPLACE "\n" "" imported "${imported}")
  list(SORT imported)
  set(expected ${undecorated})
  list(SORT expected)
  if(NOT imported STREQUAL expected)
    message(FATAL_ERROR "${what} asks Veltrax.dll for:\n  ${imported}\ninstead of\n  ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# A mingw host: the same calls, from a main() of the C runtime.
file(WRITE "${WORK}/mingw_main.c" "int __stdcall host_entry(void);\nint main(void) { return host_entry(); }\n")
execute_process(COMMAND ${MINGW_CC} -I${INCLUDE} "${HOST}" "${WORK}/mingw_main.c" "${MINGW_LIB}"
                        -o "${WORK}/mingw_host.exe"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a mingw host does not link against ${MINGW_LIB}:\n${out}${errors}")
endif()
check_imports("${WORK}/mingw_host.exe" "the mingw host")

if(NOT CLANG OR NOT LLD_LINK)
  message(STATUS "${LIB} holds the twelve functions and a mingw host links against "
                 "${MINGW_LIB} (no clang and lld-link to link an MSVC host)")
  return()
endif()
if(BITS EQUAL 32)
  set(target i686-pc-windows-msvc)
  set(machine /machine:x86 /safeseh)
else()
  set(target x86_64-pc-windows-msvc)
  set(machine /machine:x64)
endif()
execute_process(COMMAND ${CLANG} --target=${target} -I${INCLUDE} -c "${HOST}" -o "${WORK}/host.obj"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "compiling the host for ${target} failed:\n${errors}")
endif()
execute_process(COMMAND ${LLD_LINK} /nologo /entry:host_entry /subsystem:console /nodefaultlib
                        ${machine} "/out:${WORK}/host.exe" "${WORK}/host.obj" "${LIB}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lld-link could not link a host against ${LIB}:\n${out}${errors}")
endif()
check_imports("${WORK}/host.exe" "the ${target} host")
message(STATUS "${LIB}: a ${target} host links against it, a mingw host against ${MINGW_LIB}; "
               "both import the twelve names")
