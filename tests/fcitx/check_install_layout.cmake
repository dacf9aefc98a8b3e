# cmake -DSTAGE=<dir> -DBUILD=<build dir> -DADDON_DIR=<dir> -DDATA_DIR=<dir> -DENGINE_DIR=<dir> -DBIN_DIR=<dir>
#       -DLOCALE_DIR=<dir> -P check_install_layout.cmake
# Installs the build with the staging directory as its prefix and checks that
# everything lands under it: the addon, its descriptions and its translations
# where Fcitx5 looks for them (directories relative to the prefix), the engine
# and the command.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file ${ADDON_DIR}/libmirvek_fcitx.so ${DATA_DIR}/addon/mirvek.conf ${DATA_DIR}/inputmethod/mirvek.conf
             ${ENGINE_DIR}/libmirvek_ime.so ${BIN_DIR}/mirvek ${LOCALE_DIR}/zh_CN/LC_MESSAGES/fcitx5-mirvek.mo)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS ${STAGE}/${DATA_DIR}/addon/mirvek.conf addon ENCODING UTF-8)
foreach(line "Library=libmirvek_fcitx" "Category=InputMethod" "[Addon/Dependencies]" "Configurable=True"
             "Name[zh_CN]=Mirvek 拼音")
  list(FIND addon "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "addon/mirvek.conf lacks ${line}")
  endif()
endforeach()
file(STRINGS ${STAGE}/${DATA_DIR}/inputmethod/mirvek.conf im ENCODING UTF-8)
foreach(line "Addon=mirvek" "LangCode=zh_CN" "Configurable=True")
  list(FIND im "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "inputmethod/mirvek.conf lacks ${line}")
  endif()
endforeach()
# The shuangpin entry is a second description served by the same addon.
file(STRINGS ${STAGE}/${DATA_DIR}/inputmethod/mirvek-shuangpin.conf shuangpin ENCODING UTF-8)
foreach(line "Addon=mirvek" "LangCode=zh_CN" "Name[zh_CN]=Mirvek 双拼")
  list(FIND shuangpin "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "inputmethod/mirvek-shuangpin.conf lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
