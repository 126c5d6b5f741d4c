# Fails when the add-in's sources have texts the catalogues lack (or the catalogues keep texts the
# sources no longer have), or when a language catalogue has an untranslated text. Run with
# -DLUPDATE=... -DSOURCES=<tessel folder> -DWORK=<scratch folder>.
set(catalogues ${SOURCES}/resources/translations)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB originals ${catalogues}/tessel*.ts)
set(copies)
foreach(original IN LISTS originals)
  get_filename_component(name ${original} NAME)
  configure_file(${original} ${WORK}/${name} COPYONLY)
  list(APPEND copies ${WORK}/${name})
endforeach()

# The same folders as scripts/update-translations.sh.
execute_process(
  COMMAND ${LUPDATE} -silent -no-obsolete -locations none core jsapi functions handlers taskpane
    browser webdialog JsFunctionTable.cpp -ts ${copies}
  WORKING_DIRECTORY ${SOURCES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${status}")
endif()

set(faults)
foreach(original IN LISTS originals)
  get_filename_component(name ${original} NAME)
  file(READ ${original} kept)
  file(READ ${WORK}/${name} updated)
  if(NOT kept STREQUAL updated)
    list(APPEND faults "${name} is out of step with the sources: run scripts/update-translations.sh")
  endif()
  if(NOT name STREQUAL "tessel.ts" AND updated MATCHES "type=\"unfinished\"")
    list(APPEND faults "${name} has untranslated texts")
  endif()
endforeach()
if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH originals count)
message(STATUS "${count} catalogues match the sources")
