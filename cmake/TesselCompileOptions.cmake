# Warnings and sanitizers shared by every target of the project.
add_library(tessel_compile_options INTERFACE)
target_compile_options(tessel_compile_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers)
target_compile_definitions(tessel_compile_options INTERFACE
  QT_NO_FOREACH QT_DEPRECATED_WARNINGS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Qt's logging macros (qCDebug(category) << ...) take an empty variadic argument by design.
  target_compile_options(tessel_compile_options INTERFACE -Wno-gnu-zero-variadic-macro-arguments)
endif()

if(TESSEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TESSEL_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
endif()

if(TESSEL_SANITIZE OR TESSEL_FUZZ)
  target_compile_options(tessel_compile_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tessel_compile_options INTERFACE -fsanitize=address,undefined)
endif()
if(TESSEL_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link its main. The code's own
  # assertions hold in the fuzz build too: one that fails is a finding.
  target_compile_options(tessel_compile_options INTERFACE -fsanitize=fuzzer-no-link)
  target_compile_definitions(tessel_compile_options INTERFACE QT_FORCE_ASSERTS)
endif()

# tessel_link_no_undefined(target): a shared library must resolve every symbol at link time.
# clang links its sanitizer runtime into executables only, so a sanitized shared library leaves
# the runtime's symbols (__asan_report_*) to the program that loads it; there the check is off.
function(tessel_link_no_undefined target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (TESSEL_SANITIZE OR TESSEL_FUZZ))
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# tessel_export_map(target map): a shared library exports only what the version script `map`
# names. Hidden visibility alone leaves the standard library's template instantiations exported,
# since its headers give them default visibility.
function(tessel_export_map target map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
