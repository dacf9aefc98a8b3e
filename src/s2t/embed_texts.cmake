# cmake -DS2T=<s2t.txt> -DT2S=<t2s.txt> -DOUT=<file.cpp> -P embed_texts.cmake
# Writes the two texts as raw string literals behind s2t_source_text() and
# t2s_source_text().
set(delimiter "mirvek")
set(body "// Generated from ${S2T} and ${T2S}; do not edit.\n#include \"s2t/s2t.h\"\n\nnamespace mirvek::s2t {\n")
foreach(direction s2t t2s)
  string(TOUPPER ${direction} var)
  file(READ "${${var}}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${${var}} holds the raw string delimiter )${delimiter}\"")
  endif()
  string(APPEND body
    "\nstd::string_view ${direction}_source_text() {\n"
    "    static constexpr char text[] = R\"${delimiter}(${text})${delimiter}\";\n"
    "    return {text, sizeof text - 1};\n"
    "}\n")
endforeach()
string(APPEND body "\n} // namespace mirvek::s2t\n")
file(WRITE "${OUT}" "${body}")
