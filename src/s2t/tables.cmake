# The two mapping texts of data/ are compiled into the core, so the library
# needs no data files and no OpenCC at run time or build time.
set(MIRVEK_S2T_TEXTS ${PROJECT_SOURCE_DIR}/data/s2t.txt ${PROJECT_SOURCE_DIR}/data/t2s.txt)
set(MIRVEK_S2T_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/s2t_texts.cpp)
add_custom_command(
  OUTPUT ${MIRVEK_S2T_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DS2T=${PROJECT_SOURCE_DIR}/data/s2t.txt -DT2S=${PROJECT_SOURCE_DIR}/data/t2s.txt
          -DOUT=${MIRVEK_S2T_SOURCE} -P ${CMAKE_CURRENT_LIST_DIR}/embed_texts.cmake
  DEPENDS ${MIRVEK_S2T_TEXTS} ${CMAKE_CURRENT_LIST_DIR}/embed_texts.cmake
  COMMENT "Embedding the simplified/traditional mapping texts"
  VERBATIM)
target_sources(mirvek_core PRIVATE ${MIRVEK_S2T_SOURCE})
# The texts are derived from OpenCC's dictionaries (Apache-2.0): its notice
# travels with the library.
install(FILES ${PROJECT_SOURCE_DIR}/data/LICENSE.OpenCC DESTINATION ${CMAKE_INSTALL_DOCDIR})
