# cmake -DBUILD=... -DPREFIX=... -DEXPECTED=a|b|... -DBINDIR=... -P check_install.cmake
# Installs the build into an empty PREFIX, checks that every EXPECTED file is there and that
# the installed command line runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/${BINDIR}/btmagnet-cli --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^btmagnet-cli ")
  message(FATAL_ERROR "the installed btmagnet-cli does not run: ${status} ${version}")
endif()
