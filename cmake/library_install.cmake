# The library for other projects (component devel, in no Debian package): the public headers,
# the static libraries and a CMake package, so that after an install
#   find_package(monops CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE monops::monops)
# builds against it. The package is relocatable: its paths are relative to where it lies.
include(CMakePackageConfigHelpers)

set(MONOPS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/monops)

install(TARGETS monops_io monops_pcx monops_postscript monops_pdf monops_codec monops_driver
                monops_library
        EXPORT monopsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/monops DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT devel)
install(EXPORT monopsTargets NAMESPACE monops:: DESTINATION ${MONOPS_CMAKE_DIR}
        COMPONENT devel)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/monopsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/monopsConfig.cmake INSTALL_DESTINATION ${MONOPS_CMAKE_DIR})
# A consumer that asks for 1.x takes any 1.y at or above it.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/monopsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/monopsConfig.cmake ${PROJECT_BINARY_DIR}/monopsConfigVersion.cmake
        DESTINATION ${MONOPS_CMAKE_DIR} COMPONENT devel)
