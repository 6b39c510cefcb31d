# Release archives with CPack, made after the build:
#   cpack --config build/native/CPackConfig.cmake -B DIR   the Debian package (veltrax_VERSION_ARCH.deb)
#   cpack --config build/win64/CPackConfig.cmake -B DIR    the Windows zip (Veltrax-VERSION-windows.zip)
# The zip takes both Windows builds: the "binaries" component of build/win32
# under x86/ and of build/win64 under x64/, and the "common" one (header,
# bindings, docs, examples, LICENSE) once at its root; so build win32 and
# win64 first. The Debian package holds every component under /usr.
# Included by the top-level CMakeLists.txt after cmake/Install.cmake.
set(CPACK_PACKAGE_VENDOR "The Veltrax authors")
set(CPACK_PACKAGE_CONTACT "The Veltrax authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Data tables to and from networked label scales")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The programs and libraries without their debugging information.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(VELTRAX_WIN32_BUILD "${PROJECT_SOURCE_DIR}/build/win32" CACHE PATH
      "The 32-bit Windows build whose binaries the zip holds under x86/")
  set(VELTRAX_WIN64_BUILD "${PROJECT_SOURCE_DIR}/build/win64" CACHE PATH
      "The 64-bit Windows build whose binaries the zip holds under x64/")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Veltrax)
  set(CPACK_PACKAGE_FILE_NAME "Veltrax-${PROJECT_VERSION}-windows")
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${VELTRAX_WIN32_BUILD};Veltrax;binaries;/x86"
      "${VELTRAX_WIN64_BUILD};Veltrax;binaries;/x64"
      "${CMAKE_BINARY_DIR};Veltrax;common;/")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME veltrax)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The Veltrax library (libveltrax.so.0, its header, CMake package and\n"
      "pkg-config file), the command-line host veltrax and the simulated\n"
      "scales scale-sim.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  # The C and C++ runtimes it needs, from the system's own records; the
  # shlibs file and the ldconfig trigger for the library.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)
