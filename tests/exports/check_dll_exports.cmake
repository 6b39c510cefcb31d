# Checks the Windows DLL from the outside, as a host's loader sees it: the
# twelve functions by their undecorated names with ordinals 1 to 12, nothing
# else exported, and imports from Windows system DLLs only (the C and C++
# runtimes and the thread library must be linked in, not shipped beside it).
# Run with: cmake -DOBJDUMP=<objdump> -DDLL=<Veltrax.dll> -DBITS=<32|64> -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/export_table.cmake)

if(NOT EXISTS "${DLL}")
  message("DLL export check skipped: no ${DLL} (build the win${BITS} preset first; "
          "scripts/test.sh does)")
  return()
endif()
if(NOT OBJDUMP)
  message("DLL export check skipped: no objdump for the win${BITS} DLL (package binutils-mingw-w64)")
  return()
endif()
execute_process(COMMAND ${OBJDUMP} -p "${DLL}"
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${DLL}: ${errors}")
endif()

set(problems "")

# A 32-bit host loads only a PE32 image, a 64-bit one only PE32+.
if(BITS EQUAL 64)
  set(magic "020b")
else()
  set(magic "010b")
endif()
if(NOT listing MATCHES "\nMagic[\t ]+${magic}")
  string(APPEND problems "  not a ${BITS}-bit image (optional header magic is not ${magic})\n")
endif()
# The file properties a host's installer or an operator reads: a version
# resource (type 16 in the resource directory's type table).
if(NOT listing MATCHES "The \\.rsrc Resource Directory section:\n[^\n]*Type Table[^\n]*\n[^\n]*Entry: ID: 0x000010,")
  string(APPEND problems "  no version resource\n")
endif()

# Export directory: "Ordinal Base N", then the address table entries
# "[ i] +base[ ord] rva Export RVA", then "[Ordinal/Name Pointer] Table" with
# one "[ i] Name" line per named export, i counted from the ordinal base.
if(NOT listing MATCHES "Ordinal Base[ \t]+([0-9]+)")
  message(FATAL_ERROR "${DLL} has no export table:\n${listing}")
endif()
set(base "${CMAKE_MATCH_1}")
string(REPLACE "\n" ";" lines "${listing}")
set(section "")
set(address_entries 0)
set(named "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Export Address Table -- ")
    set(section addresses)
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section names)
  elseif(line STREQUAL "" OR line MATCHES "^[^\t ]")
    set(section "")
  elseif(section STREQUAL "addresses" AND line MATCHES "^[\t ]+\\[ *[0-9]+\\]")
    math(EXPR address_entries "${address_entries} + 1")
  elseif(section STREQUAL "names")
    if(line MATCHES "^[\t ]+\\[ *([0-9]+)\\] \\+base\\[ *([0-9]+)\\] +([^ ]+)$")
      set(ordinal "${CMAKE_MATCH_2}")
      set(name "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^[\t ]+\\[ *([0-9]+)\\] +([^ ]+)$")
      math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
      set(name "${CMAKE_MATCH_2}")
    else()
      message(FATAL_ERROR "Unexpected export line: '${line}'")
    endif()
    list(APPEND named "${name}")
    set(ordinal_of_${name} "${ordinal}")
  endif()
endforeach()

if(NOT address_entries EQUAL 12)
  string(APPEND problems "  ${address_entries} entries in the export address table instead of 12\n")
endif()
set(expected 1)
foreach(name IN LISTS VELTRAX_EXPORTS)
  if(NOT name IN_LIST named)
    string(APPEND problems "  missing export: ${name} (ordinal ${expected})\n")
  elseif(NOT ordinal_of_${name} EQUAL expected)
    string(APPEND problems "  ${name} has ordinal ${ordinal_of_${name}} instead of ${expected}\n")
  endif()
  math(EXPR expected "${expected} + 1")
endforeach()
foreach(name IN LISTS named)
  if(NOT name IN_LIST VELTRAX_EXPORTS)
    string(APPEND problems "  extra export: ${name}\n")
  endif()
endforeach()

# Imports: every "DLL Name:" line must name a DLL that Windows itself ships.
set(system_dlls
  kernel32 user32 gdi32 advapi32 ws2_32 msvcrt comctl32 comdlg32 shell32 shlwapi
  ole32 oleaut32 uxtheme version winmm imm32 rpcrt4 ntdll bcrypt secur32 iphlpapi)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
if(NOT imports)
  string(APPEND problems "  no imports found\n")
endif()
foreach(entry IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${entry}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  string(REGEX REPLACE "\\.dll$" "" stem "${lower}")
  if(NOT stem IN_LIST system_dlls AND NOT stem MATCHES "^api-ms-win-")
    string(APPEND problems "  imports a DLL that is not part of Windows: ${dll}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${DLL} is not as a host expects:\n${problems}objdump -p:\n${listing}")
endif()
message(STATUS "${DLL} exports the twelve functions by name and ordinal and imports only system DLLs")
