# Debian package of the installed layout: `cpack -G DEB` in a build tree writes
# monops_<version>_<arch>.deb with bin/monops, share/monops/monops.ps, the manual page and the
# README under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME monops)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monochrome PCX image to PostScript print job")
set(CPACK_PACKAGE_CONTACT "${MONOPS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MONOPS_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ghostscript, cups-client | lpr")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "monops reads a one-plane PCX image a scan line at a time and writes a\n\
PostScript job that prints it, placed and scaled as the options say.\n\
With -d it describes the PCX header instead.")

# dpkg-shlibdeps (from dpkg-dev) works out the library dependencies of the binary; without it
# the package names the C and C++ runtime libraries itself.
find_program(MONOPS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MONOPS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
