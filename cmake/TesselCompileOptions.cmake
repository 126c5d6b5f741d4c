# Warnings and sanitizers shared by every target of the project.
add_library(tessel_compile_options INTERFACE)
target_compile_options(tessel_compile_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers)
target_compile_definitions(tessel_compile_options INTERFACE
  QT_NO_FOREACH QT_DEPRECATED_WARNINGS)

if(TESSEL_SANITIZE)
  target_compile_options(tessel_compile_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tessel_compile_options INTERFACE -fsanitize=address,undefined)
endif()
