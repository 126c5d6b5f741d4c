# cmake -DTSC=... -DFILE=... -DARGS="a;b" -P ExpectTypeErrors.cmake
# Runs tsc over FILE, which marks each line that must fail with "// expect TSnnnn". Passes when
# tsc fails with exactly the marked errors on exactly the marked lines.
execute_process(COMMAND ${TSC} ${ARGS} ${FILE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "tsc accepted ${FILE}, which holds wrong calls")
endif()

get_filename_component(name ${FILE} NAME)
string(REGEX MATCHALL "${name}\\([0-9]+,[0-9]+\\): error TS[0-9]+" reported "${output}")
set(actual)
foreach(line IN LISTS reported)
  string(REGEX REPLACE ".*\\(([0-9]+),[0-9]+\\): error (TS[0-9]+)" "\\1 \\2" entry "${line}")
  list(APPEND actual "${entry}")
endforeach()

file(STRINGS ${FILE} lines)
set(expected)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "// expect (TS[0-9]+)")
    list(APPEND expected "${number} ${CMAKE_MATCH_1}")
  endif()
endforeach()

if(NOT expected)
  message(FATAL_ERROR "${FILE} marks no line with // expect TSnnnn")
endif()
if(NOT actual STREQUAL expected)
  string(REPLACE ";" "\n  " want "${expected}")
  string(REPLACE ";" "\n  " got "${actual}")
  message(FATAL_ERROR "expected errors (line code):\n  ${want}\nreported:\n  ${got}\n${output}")
endif()
message(STATUS "tsc rejected every marked call of ${name}")
