# cmake -DXGETTEXT=<xgettext> -DMSGCMP=<msgcmp> -DPO=<zh_CN.po> -DSOURCES=<files> -DWORK=<dir>
#       -P check_translations.cmake
# Extracts the labels marked for translation and fails when the catalogue
# lacks one of them or leaves it untranslated.
set(template ${WORK}/settings-labels.pot)
execute_process(COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ -o ${template} ${SOURCES}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
execute_process(COMMAND ${MSGCMP} ${PO} ${template} RESULT_VARIABLE rc ERROR_VARIABLE missing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PO} lacks translations:\n${missing}")
endif()
