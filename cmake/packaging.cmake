# Debian packages of the installed layout: `cpack -G DEB` in a build tree writes
# monops_<version>_<arch>.deb (bin/monops, share/monops/monops.ps, the manual page and the
# README, under /usr), with the filters built monops-cups_<version>_<arch>.deb (pcxtops and
# pcxtopdf in CUPS's server bin, their rules in CUPS's data dir, pcxtops.8 for both), and with
# the Python module built python3-monops_<version>_<arch>.deb (the module and its stubs in
# /usr/lib/python3/dist-packages). Each install() names its component: monops, cups or python.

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
if(MONOPS_PYTHON_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_MONOPS_PACKAGE_NAME monops)
set(CPACK_DEBIAN_MONOPS_PACKAGE_SUGGESTS "ghostscript, cups-client | lpr, ${MONOPS_CUPS_PACKAGE_NAME}")
set(CPACK_DEBIAN_MONOPS_DESCRIPTION
    "monochrome PCX and DCX images to PostScript jobs or PDF documents\n\
monops reads a one-plane PCX image, or each page of a DCX fax file, a scan\n\
line at a time and writes a PostScript job that prints it, placed and\n\
scaled as the options say, or with --pdf a PDF document, each page an\n\
image at its real size. With -d it describes the PCX header instead.\n\
.\n\
This package holds the program, its PostScript prolog and its manual page.\n\
The CUPS filters, pcxtops and pcxtopdf, are in ${MONOPS_CUPS_PACKAGE_NAME}.")

set(CPACK_DEBIAN_CUPS_PACKAGE_NAME ${MONOPS_CUPS_PACKAGE_NAME})
set(CPACK_COMPONENT_CUPS_DEPENDS monops)  # monops (= version)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# pstops and pdftopdf (cups-filters) turn the page, print copies and page ranges on PostScript
# queues and on all others.
set(CPACK_DEBIAN_CUPS_PACKAGE_RECOMMENDS "cups-filters")
set(CPACK_DEBIAN_CUPS_DESCRIPTION
    "CUPS filters that print monochrome PCX images\n\
pcxtops converts a one-plane PCX or DCX image into the PostScript job\n\
monops writes, and pcxtopdf into a PDF document, sized and placed on the\n\
queue's page from the job's options and the printer's PPD, so that lp\n\
prints PCX files like any other: PostScript printers through pcxtops,\n\
raster, driverless and PDF printers through pcxtopdf.\n\
.\n\
This package holds the filters, the CUPS rules that recognise PCX files by
\
their first bytes and route them through them, and their manual page. A
\
running scheduler is reloaded when the package is installed or removed;
\
where the local policy forbids it (policy-rc.d, as in containers), a line
\
says to restart cups.")
set(CPACK_DEBIAN_CUPS_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/docs/debian/monops-cups/postinst
    ${PROJECT_SOURCE_DIR}/docs/debian/monops-cups/postrm)

# The Python module holds the library itself: it needs the interpreter it was built for only.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${MONOPS_PYTHON_PACKAGE_NAME})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-numpy, python3-dask, python3-distributed")
set(python_depends
    "python3 (>= ${MONOPS_PYTHON_VERSION}~), python3 (<< ${MONOPS_PYTHON_NEXT_VERSION})")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "monochrome PCX and DCX images to PostScript and PDF from Python\n\
The monops module converts one-plane PCX images and DCX faxes into the\n\
PostScript jobs and PDF documents the monops program writes, byte for\n\
byte, from paths, bytes or file objects, and gives their pages decoded\n\
through the buffer protocol (numpy, Pillow). It lets go of the\n\
interpreter's lock while it converts, so threads convert side by side.\n\
.\n\
This package holds the module and its type stubs for python3.")

# dpkg-shlibdeps (from dpkg-dev) works out the library dependencies of the binaries (libcups2
# for the filter only); without it the packages name the libraries themselves.
find_program(MONOPS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MONOPS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_MONOPS_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  set(CPACK_DEBIAN_CUPS_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libcups2")
  set(python_depends "${python_depends}, libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${python_depends}")

include(CPack)
