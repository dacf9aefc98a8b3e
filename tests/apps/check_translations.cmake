# Fails when a message of the companion programs has no translation in a
# catalogue: runs lupdate over the sources into a copy of each catalogue and
# counts what it leaves unfinished.
# cmake -DLUPDATE=... -DTS_FILES=a.ts;b.ts -DSOURCES=... -DWORK_DIR=... -P check_translations.cmake
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(ts ${TS_FILES})
  get_filename_component(name ${ts} NAME)
  set(copy ${WORK_DIR}/${name})
  configure_file(${ts} ${copy} COPYONLY)
  execute_process(COMMAND ${LUPDATE} -no-obsolete -locations none ${SOURCES} -ts ${copy}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}: ${errors}")
  endif()
  file(STRINGS ${copy} unfinished REGEX "type=\"unfinished\"")
  list(LENGTH unfinished count)
  if(count GREATER 0)
    message(FATAL_ERROR "${name}: ${count} message(s) without a translation; run the mirvek_apps_common_lupdate "
                        "target and translate them")
  endif()
  message(STATUS "${name}: every message translated")
endforeach()
