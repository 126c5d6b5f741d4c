# Debian packages from the install components, built by scripts/package.sh with cpack:
#   tessel-addin  the module with its data      libsxsdk1  the SDK and platform runtime
#   libsxsdk-dev  headers, CMake and .pc files  sx         the reference host
if(NOT TESSEL_PACKAGE_DEB)
  return()
endif()

set(tessel_deb_packages module=tessel-addin sdk=libsxsdk1 dev=libsxsdk-dev)
if(TARGET sx)
  list(APPEND tessel_deb_packages sx=sx)
endif()

# Every package carries the copyright and the changelog, compressed reproducibly.
set(tessel_deb_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  OUTPUT_FILE ${tessel_deb_changelog} COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_COMPONENTS_ALL)
foreach(entry IN LISTS tessel_deb_packages)
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  string(TOUPPER ${component} upper)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${tessel_deb_changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A Debian revision: the packaging is not part of the upstream tree's version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "tessel maintainers <maintainers@users.noreply.c-seed-1538d640.example>")
# Each package's synopsis is the first line of its component's description: a project-wide
# CPACK_PACKAGE_DESCRIPTION_SUMMARY would be put before it as every package's synopsis. cpack
# indents the other lines itself; a line given indented would become a verbatim one.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The module and sx need libsxsdk.so.1 of this build, which no installed package provides yet.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(tessel_deb_exact "(= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The ldconfig trigger runs ldconfig once per dpkg run for the runtime libraries.
set(CPACK_DEBIAN_SDK_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/libsxsdk1/triggers)
set(CPACK_DEBIAN_SDK_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SDK_DESCRIPTION "tessel host SDK runtime\nThe host services as add-in modules see them (libsxsdk.so.1)\nand the platform layer (libtsplatform.so.1).")
set(CPACK_COMPONENT_MODULE_DESCRIPTION "tessel add-in module\nShows web pages in task panes and web dialogs of the spreadsheet host\nand gives each page the Extension object. The host loads the module\nfrom its own folder.")
set(CPACK_DEBIAN_MODULE_PACKAGE_DEPENDS "libsxsdk1 ${tessel_deb_exact}")
set(CPACK_COMPONENT_DEV_DESCRIPTION "tessel host SDK development files\nHeaders, the CMake package (find_package(Tessel)) and the pkg-config\nfile sxsdk.pc for building hosts and modules against the SDK.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
if(TESSEL_QT_MAJOR STREQUAL "6")
  set(tessel_deb_qt_dev qt6-base-dev)
else()
  set(tessel_deb_qt_dev qtbase5-dev)
endif()
# What the installed headers include: the SDK's and Qt's.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsxsdk1 ${tessel_deb_exact}, ${tessel_deb_qt_dev}")
set(CPACK_COMPONENT_SX_DESCRIPTION "reference spreadsheet host for tessel\nA small spreadsheet on Qt WebEngine that loads the tessel add-in module\nand shows its task panes and web dialogs, with a sample mini program\n(sx(1) lists its options).")
set(CPACK_DEBIAN_SX_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_SX_PACKAGE_DEPENDS "tessel-addin ${tessel_deb_exact}")
# --formula-engine calc runs the office where it is installed; sx works without it.
if(TARGET sxcalc)
  set(CPACK_DEBIAN_SX_PACKAGE_SUGGESTS "libreoffice-calc-nogui")
endif()

include(CPack)
