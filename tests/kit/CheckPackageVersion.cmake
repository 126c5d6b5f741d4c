# cmake -DPACKAGE=package.json -DVERSION=1.2.3 -P CheckPackageVersion.cmake
file(READ ${PACKAGE} text)
string(JSON version GET "${text}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "${PACKAGE} has version ${version}, the project ${VERSION}")
endif()
