# Import libraries: Veltrax.lib for hosts built with the Microsoft toolchain,
# and the same file as Veltrax.dll.a for mingw hosts, made by the mingw dlltool
# from a .def written here from the DLL's own src/exports/veltrax.def; that
# .def goes beside them (all in the build folder's root, installed to lib/).
#
# On 32-bit Windows a host declares the functions __stdcall, so the compiler
# calls them by decorated names such as _SendDataToScale@16, while the DLL
# exports them undecorated. The .def for dlltool lists the decorated names and
# --kill-at makes the import entries name the undecorated exports. Its
# members are also marked safe for /SAFESEH images (the @feat.00 symbol a
# Microsoft compiler writes; the import stubs hold no exception handlers):
# a linker making such an image, as Visual Studio's x86 projects do by
# default, refuses them otherwise. On 64-bit there is one calling convention
# and no decoration: the DLL is linked from the same plain .def that the
# import library is made from.

# veltrax_write_def_files(SOURCE_DEF LINK_DEF_VAR): writes ${CMAKE_BINARY_DIR}/Veltrax.def
# and sets LINK_DEF_VAR to the .def the DLL is linked with.
function(veltrax_write_def_files source link_def_var)
  file(READ "${source}" def)
  # Lines of the source are "  Name = Name@bytes @ordinal".
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    string(REGEX REPLACE "([A-Za-z_0-9]+) = ([A-Za-z_0-9]+@[0-9]+) (@[0-9]+)" "\\2 \\3" def "${def}")
    set(${link_def_var} "${source}" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "([A-Za-z_0-9]+) = [A-Za-z_0-9]+@[0-9]+ (@[0-9]+)" "\\1 \\2" def "${def}")
    set(${link_def_var} "${CMAKE_BINARY_DIR}/Veltrax.def" PARENT_SCOPE)
  endif()
  string(REGEX REPLACE "LIBRARY Veltrax\n" "LIBRARY Veltrax.dll\n" def "${def}")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/Veltrax.def" CONTENT "${def}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()

# veltrax_add_import_library(TARGET): after each link of the DLL, writes
# Veltrax.lib and copies it over the mingw import library (Veltrax.dll.a): the
# one the linker makes from the 32-bit .def's aliases holds only undecorated
# names, so a mingw host that compiles veltrax.h, and so calls
# _SendDataToScale@16, would not link against it.
function(veltrax_add_import_library target)
  find_program(VELTRAX_DLLTOOL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool REQUIRED)
  set(options "")
  set(mark_safe_seh "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(options --kill-at)
    find_program(VELTRAX_OBJCOPY NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-objcopy REQUIRED)
    set(mark_safe_seh COMMAND ${VELTRAX_OBJCOPY} --add-symbol @feat.00=1,local Veltrax.lib)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${VELTRAX_DLLTOOL} ${options} --input-def Veltrax.def
                             --dllname Veltrax.dll --output-lib Veltrax.lib
                     ${mark_safe_seh}
                     COMMAND ${CMAKE_COMMAND} -E copy Veltrax.lib $<TARGET_LINKER_FILE:${target}>
                     # Relative names: the library's symbols carry no build path.
                     WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                     COMMENT "Import libraries Veltrax.lib and Veltrax.dll.a")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/Veltrax.def)
endfunction()
