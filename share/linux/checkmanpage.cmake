# Formats the man page PAGE as lintian does and fails on any warning of man or groff.
#   cmake -DPAGE=file.1 -P checkmanpage.cmake
find_program(MAN man REQUIRED)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
            ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
    OUTPUT_VARIABLE formatted
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE}: man ended with ${status}:\n${warnings}")
endif()
if(formatted STREQUAL "")
    message(FATAL_ERROR "${PAGE}: man gave no output")
endif()
