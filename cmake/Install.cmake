# `cmake --install`: the public header, the library, the two programs, a CMake
# package (find_package(Veltrax) gives Veltrax::veltrax), veltrax.pc, the
# documents, the bindings, the examples' translations and sample data, and
# on Linux the man page of veltrax. Included by the top-level CMakeLists.txt once every target exists.
# Three components, for the release archives (cmake/Packaging.cmake):
# "binaries" (what differs between the 32-bit and 64-bit Windows builds),
# "development" (the CMake package and veltrax.pc) and "common" (the header,
# the documents and, on Windows, the bindings and examples).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/veltrax.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT common)

if(TARGET veltrax)
  # On Windows the DLL goes to bin and its import library to lib.
  install(TARGETS veltrax EXPORT VeltraxTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT binaries
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT binaries
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT binaries
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  # Beside the mingw import library: Veltrax.lib for Microsoft toolchains and
  # the .def it was made from (cmake/ImportLibrary.cmake).
  if(WIN32)
    install(FILES ${CMAKE_BINARY_DIR}/Veltrax.lib ${CMAKE_BINARY_DIR}/Veltrax.def
            DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT binaries)
  endif()

  set(VELTRAX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Veltrax)
  install(EXPORT VeltraxTargets NAMESPACE Veltrax:: DESTINATION ${VELTRAX_CMAKE_DIR}
          COMPONENT development)
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/install/VeltraxConfig.cmake.in
                                ${CMAKE_BINARY_DIR}/install/VeltraxConfig.cmake
                                INSTALL_DESTINATION ${VELTRAX_CMAKE_DIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/VeltraxConfigVersion.cmake
                                   COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/install/VeltraxConfig.cmake
                ${CMAKE_BINARY_DIR}/install/VeltraxConfigVersion.cmake
          DESTINATION ${VELTRAX_CMAKE_DIR} COMPONENT development)

  # The .pc file finds its prefix from its own place, so an install moved
  # or made with --prefix still points at itself.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(VELTRAX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(VELTRAX_PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  set(VELTRAX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
  set(VELTRAX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  if(NOT IS_ABSOLUTE "${VELTRAX_PC_LIBDIR}")
    set(VELTRAX_PC_LIBDIR "\${prefix}/${VELTRAX_PC_LIBDIR}")
  endif()
  if(NOT IS_ABSOLUTE "${VELTRAX_PC_INCLUDEDIR}")
    set(VELTRAX_PC_INCLUDEDIR "\${prefix}/${VELTRAX_PC_INCLUDEDIR}")
  endif()
  # The Windows build names its DLL and import library Veltrax.
  get_target_property(VELTRAX_PC_LIBNAME veltrax OUTPUT_NAME)
  if(NOT VELTRAX_PC_LIBNAME)
    set(VELTRAX_PC_LIBNAME veltrax)
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/install/veltrax.pc.in
                 ${CMAKE_BINARY_DIR}/install/veltrax.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/veltrax.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()

# The programs link the library's code statically and need nothing beside them.
if(TARGET veltrax_cli)
  install(TARGETS veltrax_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT binaries)
endif()
if(TARGET scale-sim)
  install(TARGETS scale-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT binaries)
endif()

# The documents: at the top of a Windows install (the zip), with the
# bindings and examples a Windows host's developer starts from, and a README
# of the zip's own layout; under share/doc/veltrax on Linux, with the
# bindings, the translations and the sample data under share/veltrax.
if(WIN32)
  set(VELTRAX_DOC_DIR .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION bindings COMPONENT common
          PATTERN __pycache__ EXCLUDE)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT common)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/install/windows-zip-README.md DESTINATION .
          RENAME README.md COMPONENT common)
else()
  set(VELTRAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/veltrax)
  set(VELTRAX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/veltrax)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION ${VELTRAX_SHARE_DIR}/bindings
          COMPONENT common PATTERN __pycache__ EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/Language.ini
          DESTINATION ${VELTRAX_SHARE_DIR}/examples COMPONENT common)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/data/
          DESTINATION ${VELTRAX_SHARE_DIR}/examples/data COMPONENT common)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${VELTRAX_DOC_DIR} COMPONENT common)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${VELTRAX_DOC_DIR} COMPONENT common)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${VELTRAX_DOC_DIR}/docs COMPONENT common)

# The man page of veltrax, made from the program's own help at build time
# (only where the build can run the program it made).
if(TARGET veltrax_cli AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  set(VELTRAX_MAN_PAGE ${CMAKE_BINARY_DIR}/man/veltrax.1.gz)
  add_custom_command(
    OUTPUT ${VELTRAX_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:veltrax_cli> -DOUTPUT=${VELTRAX_MAN_PAGE}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    DEPENDS veltrax_cli ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    COMMENT "Writing the man page of veltrax from its help")
  add_custom_target(veltrax_man_page ALL DEPENDS ${VELTRAX_MAN_PAGE})
  install(FILES ${VELTRAX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT common)
endif()
