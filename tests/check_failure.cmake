# Passes when COMMAND (arguments separated by "|") exits with STATUS and says
# MESSAGE (a regular expression) on standard error.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${STATUS}" OR NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "expected status ${STATUS} and \"${MESSAGE}\"; got status ${rc}\nstderr: ${err}\nstdout: ${out}")
endif()
