# cmake -DNM=<nm> -DLIBRARY=<addon> -P check_addon_exports.cmake
# Fails unless the addon's only dynamic export is fcitx_addon_factory_instance.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(exported "")
foreach(line IN LISTS lines)
  # The version-script node is an absolute symbol, not an export.
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ @]+)" AND NOT CMAKE_MATCH_1 STREQUAL "A")
    list(APPEND exported "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT exported STREQUAL "fcitx_addon_factory_instance")
  message(FATAL_ERROR "unexpected dynamic exports of ${LIBRARY}:\n${out}")
endif()
