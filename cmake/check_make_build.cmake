# cmake -DSOURCE=<source dir> -DBUILD=<scratch dir> -P check_make_build.cmake
# Configures the project with CMake's default generator, Make, and builds the
# files made by commands rather than compilers: Make, unlike Ninja, makes no
# folder for a command's output.
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G "Unix Makefiles"
                        -DMIRVEK_BUILD_DICT=OFF -DMIRVEK_BUILD_TESTS=OFF -DMIRVEK_BUILD_BENCH=OFF -DMIRVEK_BUILD_APPS=OFF
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring with Make failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target mirvek-addon.conf.in-fmt mirvek-im.conf.in-fmt
                        fcitx5-mirvek-translation man_page debian_changelog
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the descriptions, translations and compressed documents with Make failed")
endif()
file(REMOVE_RECURSE ${BUILD})
