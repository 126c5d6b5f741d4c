# Install folders, after GNUInstallDirs.
include(GNUInstallDirs)

# The module and the files beside it live in a folder of their own, off the linker's path.
set(TESSEL_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/tessel CACHE STRING
  "Where the add-in module and its mui/ and resource/ folders are installed")

# tessel_install_rpath(target from): outside the system's library folders an installed binary
# in the folder `from` (absolute) finds the SDK's libraries relative to itself.
function(tessel_install_rpath target from)
  list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} system)
  if(system EQUAL -1)
    file(RELATIVE_PATH libdir ${from} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir}")
  endif()
endfunction()
