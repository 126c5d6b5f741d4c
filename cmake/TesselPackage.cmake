# The installed SDK as a CMake package (Tessel::sxsdk, Tessel::tsplatform, Tessel::module) and as
# pkg-config's sxsdk.
include(CMakePackageConfigHelpers)

set(TESSEL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessel)

install(EXPORT TesselTargets NAMESPACE Tessel:: DESTINATION ${TESSEL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(cmake/TesselConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TesselConfig.cmake
  INSTALL_DESTINATION ${TESSEL_CMAKEDIR}
  PATH_VARS TESSEL_INSTALL_MODULEDIR)
# The SDK's ABI follows the major version, as its soname does.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TesselConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TesselConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/TesselConfigVersion.cmake
  DESTINATION ${TESSEL_CMAKEDIR} COMPONENT dev)

# The prefix is found from the .pc file's own folder, so a staged or relocated tree resolves.
file(RELATIVE_PATH TESSEL_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/sxsdk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/sxsdk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sxsdk.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
