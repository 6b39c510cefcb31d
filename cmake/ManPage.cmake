# Writes the man page of `veltrax` from its own help: the tool's --help as
# the description, then every command's help (the commands are read from the
# "commands:" list of the tool's help, so a new command gets its section by
# itself), gzipped as man pages are installed.
# Run with: cmake -DPROGRAM=<veltrax> -DOUTPUT=<dir/veltrax.1.gz> -DVERSION=<x.y.z> -P ManPage.cmake
cmake_minimum_required(VERSION 3.18)

function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${status}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff that keeps its layout: backslashes escaped, a line that
# starts with a dot or a quote protected, hyphens kept as hyphens.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

help_of(tool --help)
as_roff(description "${tool}")

# The commands: the first word of each entry of the "commands:" list.
string(REGEX MATCH "\ncommands:\n(.*)" rest "${tool}")
string(REGEX REPLACE "\n\n.*" "" list "${CMAKE_MATCH_1}")
string(REPLACE "\n" ";" lines "${list}")
set(commands "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([a-z]+)( |$)" AND NOT CMAKE_MATCH_1 STREQUAL "help")
    list(APPEND commands "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands found in the help of ${PROGRAM}")
endif()

set(sections "")
foreach(command IN LISTS commands)
  help_of(text help ${command})
  as_roff(body "${text}")
  string(APPEND sections ".SS ${command}\n${body}")
endforeach()

get_filename_component(dir "${OUTPUT}" DIRECTORY)
set(page "${dir}/veltrax.1")
file(WRITE "${page}"
     ".TH VELTRAX 1 \"\" \"veltrax ${VERSION}\" \"User Commands\"\n"
     ".SH NAME\n"
     "veltrax \\- a host program for the Veltrax label scale library\n"
     ".SH SYNOPSIS\n"
     ".B veltrax\n"
     "\\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n"
     ".SH DESCRIPTION\n"
     "${description}"
     ".SH COMMANDS\n"
     "${sections}"
     ".SH SEE ALSO\n"
     "The full description with example sessions:\n"
     ".IR /usr/share/doc/veltrax/docs/cli.md .\n")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${page}" FORMAT raw COMPRESSION GZip)
