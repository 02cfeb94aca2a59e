# cmake -DGROFF=... -DPAGE=... -P lint_man_page.cmake: fails on any warning groff gives.
execute_process(COMMAND ${GROFF} -man -z -ww -K utf8 -T utf8 ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: status ${status}\n${warnings}")
endif()
