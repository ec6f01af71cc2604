# Debian packages of the installed layout: `cpack -G DEB` in a build tree writes
# monops_<version>_<arch>.deb (bin/monops, share/monops/monops.ps, the manual page and the
# README, under /usr) and, with the filter built, monops-cups_<version>_<arch>.deb (pcxtops in
# CUPS's server bin, its rules in CUPS's data dir, pcxtops.8). Each install() names its
# component: monops or cups.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME monops)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${MONOPS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MONOPS_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The filter's folders are absolute (CUPS's own, whatever the prefix): the package holds them
# as they are.
set(CPACK_STRIP_FILES ON)

# One package per component, named the Debian way; each description's first line is its
# synopsis (no summary shared by both is put before it).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL monops)
if(MONOPS_CUPS_FILTER)
  list(APPEND CPACK_COMPONENTS_ALL cups)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_MONOPS_PACKAGE_NAME monops)
set(CPACK_DEBIAN_MONOPS_PACKAGE_SUGGESTS "ghostscript, cups-client | lpr, ${MONOPS_CUPS_PACKAGE_NAME}")
set(CPACK_DEBIAN_MONOPS_DESCRIPTION
    "monochrome PCX image to PostScript print job\n\
monops reads a one-plane PCX image a scan line at a time and writes a\n\
PostScript job that prints it, placed and scaled as the options say.\n\
With -d it describes the PCX header instead.\n\
.\n\
This package holds the program, its PostScript prolog and its manual page.\n\
The CUPS filter is in ${MONOPS_CUPS_PACKAGE_NAME}.")

set(CPACK_DEBIAN_CUPS_PACKAGE_NAME ${MONOPS_CUPS_PACKAGE_NAME})
set(CPACK_COMPONENT_CUPS_DEPENDS monops)  # monops (= version)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# pstops (cups-filters) turns the page, prints copies and page ranges on PostScript queues.
set(CPACK_DEBIAN_CUPS_PACKAGE_RECOMMENDS "cups-filters")
set(CPACK_DEBIAN_CUPS_DESCRIPTION
    "CUPS filter that prints monochrome PCX images\n\
pcxtops converts a one-plane PCX image into the PostScript job monops\n\
writes, sized and placed on the queue's page from the job's options and\n\
the printer's PPD, so that lp prints PCX files like any other.\n\
.\n\
This package holds the filter, the CUPS rules that recognise PCX files by\n\
their first bytes and route them through it, and its manual page. A\n\
running scheduler is reloaded when the package is installed or removed;\n\
where the local policy forbids it (policy-rc.d, as in containers), a line\n\
says to restart cups.")
set(CPACK_DEBIAN_CUPS_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/docs/debian/monops-cups/postinst
    ${PROJECT_SOURCE_DIR}/docs/debian/monops-cups/postrm)

# dpkg-shlibdeps (from dpkg-dev) works out the library dependencies of the binaries (libcups2
# for the filter only); without it the packages name the libraries themselves.
find_program(MONOPS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MONOPS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_MONOPS_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  set(CPACK_DEBIAN_CUPS_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libcups2")
endif()

include(CPack)
